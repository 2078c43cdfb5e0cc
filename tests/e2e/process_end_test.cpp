// How a run ends: through the C library's exit wherever that is safe, so that
// libraries loaded into the program clean up after themselves. libfaketime,
// preloaded into every run, keeps two files in /dev/shm that only its own
// clean-up at exit removes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace e2e {
namespace {

struct EndCase {
  const char* name;
  bool readOnlyMessage;  // a fatal error (75) at the message file's open
  TerminalMode terminal;
  int exitCode;
};

void PrintTo(const EndCase& example, std::ostream* out) { *out << example.name; }

class ProcessEnd : public ::testing::TestWithParam<EndCase> {
 protected:
  TempDirectory directory_;
};

TEST_P(ProcessEnd, LeavesNothingInSharedMemory) {
  const EndCase& example = GetParam();
  WriteFile(directory_ / "message", Record("a record"));
  if (example.readOnlyMessage) {
    ASSERT_EQ(chmod((directory_ / "message").c_str(), 0444), 0);
  }

  const RunResult result = RunHello(directory_.path(), RunOptions().On(example.terminal));

  EXPECT_EQ(result.exitCode, example.exitCode);
  EXPECT_EQ(result.sharedMemoryLeft, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEnd,
                         ::testing::Values(EndCase{"NoteWritten", false, TerminalMode::None, 0},
                                           EndCase{"FatalErrorOnStandardError", true, TerminalMode::None, 75},
                                           EndCase{"FatalErrorOnTheTerminal", true, TerminalMode::Pseudo, 75}),
                         [](const ::testing::TestParamInfo<EndCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
