// The host hands the process's own environment to the settings lookup: what the
// program was started with is what "87" and "CGASNOWCHK" are looked up in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/environment_lookup.h"

namespace {

int Code(Setting setting) {
  switch (setting) {
    case Setting::Yes: return 1;
    case Setting::No: return 2;
    case Setting::Missing: return 3;
  }
  return 0;
}

// Looks both settings up in a child process that has only `entries` as its
// environment; answers the two settings' codes as one number.
int LookUpInChild(const std::vector<std::string>& entries) {
  const pid_t child = fork();
  if (child == 0) {
    clearenv();
    for (const std::string& entry : entries) putenv(const_cast<char*>(entry.c_str()));
    _exit(Code(LookUpSetting("87")) * 10 + Code(LookUpSetting("CGASNOWCHK")));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HostEnvironment, TheLookupSeesTheEnvironmentTheProcessWasGiven) {
  const struct {
    std::vector<std::string> entries;
    int codes;  // "87" then "CGASNOWCHK": 1 yes, 2 no, 3 missing
  } cases[] = {
      {{"87=F", "CGASNOWCHK=Y"}, 21},
      {{"HOME=/root", "CGASNOWCHK=false", "87=yes"}, 12},
      {{"PATH=/usr/bin"}, 33},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookUpInChild(c.entries), c.codes) << c.entries.front();
  }
}

}  // namespace
