// hello's note against the rules of a file replaced whole (the table in
// tests/support/replacement_cases.h); a mask that the parent set is the mask
// the run ends with; temporary names that differ from run to run. (A signal at
// every moment of a run is the fault suite's crash sweep.)
#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/note_cases.h"
#include "tests/support/program_run.h"
#include "tests/support/replacement_cases.h"

namespace e2e {
namespace {

const Moment kMoment = replacement::kHelloMoment;
const std::string kMessage = Records(4);

replacement::Program Hello() {
  replacement::Program program = replacement::HelloNote();
  program.run = [](const std::filesystem::path& folder, bool asRoot) {
    return RunHello(folder,
                    RunOptions().At(kMoment.Clock()).As(asRoot ? Runner::Root : Runner::UnprivilegedAsOwnersAre))
        .exitCode;
  };
  return program;
}

class NoteByRule : public ::testing::TestWithParam<replacement::Case> {
 protected:
  TempDirectory directory_;
};

TEST_P(NoteByRule, IsLeftAsTheRuleSays) {
  const std::string unavailable = replacement::Unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  replacement::RunCase(GetParam(), Hello(), directory_.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, NoteByRule, ::testing::ValuesIn(replacement::kCases),
                         [](const ::testing::TestParamInfo<replacement::Case>& test) {
                           return std::string(test.param.name);
                         });

// A supervisor that holds the ending signals on purpose, one of them already
// pending: the run ends normally with its note, and the signals stay held.
TEST(NoteAndSignals, SignalsTheParentHeldStayHeld) {
  TempDirectory directory;
  WriteFile(directory / "message", kMessage);
  WriteFile(directory / "hello.bb", "an old note\r\n");
  const RunResult result =
      RunHello(directory.path(), RunOptions().At(kMoment.Clock()).Holding({SIGTERM, SIGHUP, SIGPIPE, SIGALRM}));
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadFile(directory / "hello.bb"), NoteAt(kMessage, kMoment));
}

// Two runs that rewrite one note in place at the same time (a folder that may
// not be written) take turns. The first is slowed at its writes to the note,
// so it has emptied the note and holds it while the second, started then,
// comes to its rewrite: the second waits for the first to end and leaves its
// whole note, of the morning; without turns it would write first, and the
// first's shorter note of the day would stand over the start of it.
TEST(NoteInPlace, RewritesTakeTurns) {
  TempDirectory directory;
  const std::string message = Records(4);
  const Moment slow{12, 0, 0, 0};
  const Moment quick{5, 0, 0, 0};
  WriteFile(directory / "message", message);
  WriteFile(directory / "hello.bb", "an old note\r\n");
  if (geteuid() == 0) {
    for (const char* name : {".", "message", "hello.bb"}) {
      ASSERT_EQ(chown((directory / name).c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
  }
  ASSERT_EQ(chmod(directory.path().c_str(), 0555), 0);
  Running slowRun = StartHello(directory.path(), RunOptions()
                                                     .At(slow.Clock())
                                                     .As(Runner::UnprivilegedAsOwnersAre)
                                                     .With("LD_PRELOAD=" HELLO_FAULT_LIBRARY)
                                                     .With("PAUSE_WRITE_TO=hello.bb")
                                                     .With("PAUSE_MILLISECONDS=400"));
  const double deadline = MonotonicSeconds() + 10;
  while (std::filesystem::file_size(directory / "hello.bb") != 0 && MonotonicSeconds() < deadline) {
    const timespec pause{0, 2'000'000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_EQ(std::filesystem::file_size(directory / "hello.bb"), 0u) << "the first run did not come to its rewrite";
  Running quickRun = StartHello(directory.path(), RunOptions().At(quick.Clock()).As(Runner::UnprivilegedAsOwnersAre));
  EXPECT_EQ(FinishHello(slowRun).exitCode, 0);
  EXPECT_EQ(FinishHello(quickRun).exitCode, 0);
  chmod(directory.path().c_str(), 0700);
  EXPECT_EQ(ReadFile(directory / "hello.bb"), NoteAt(message, quick));
}

// When every temporary name it tries is taken (the opens that would make one
// all answer that the name exists), a run gives up after its tries, instead of
// trying for ever: the create of the note fails, and the earlier note stays.
TEST(NoteAndNames, ARunGivesUpWhenEveryTemporaryNameIsTaken) {
  TempDirectory directory;
  WriteFile(directory / "message", kMessage);
  WriteFile(directory / "hello.bb", "an old note\r\n");
  // The first open is the message file's, the second the look at the note.
  const RunResult result = RunHello(directory.path(), RunOptions()
                                                          .At(kMoment.Clock())
                                                          .With("LD_PRELOAD=" HELLO_FAULT_LIBRARY)
                                                          .With("FAULT_FUNCTION=open")
                                                          .With("FAULT_CALL=3")
                                                          .With("FAULT_ONWARD=1")
                                                          .With("FAULT_ERRNO=" + std::to_string(EEXIST)));
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 75);
  EXPECT_EQ(result.err, "\nError 75  at pgm-ctr: 145 \n");
  EXPECT_EQ(ReadFile(directory / "hello.bb"), "an old note\r\n");
  EXPECT_EQ(DirectoryNames(directory.path()), (std::vector<std::string>{"hello.bb", "message"}));
}

// Where the addresses are the same in every run (no address randomisation),
// two runs still choose different temporary names.
TEST(NoteAndSignals, TemporaryNamesDifferWithoutAddressRandomisation) {
#if !defined(__x86_64__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "strace's names of the calls are x86-64 Linux's, and a sanitized run maps memory its own way";
#endif
  if (system("command -v strace >/dev/null 2>&1 && setarch -R true 2>/dev/null") != 0) {
    GTEST_SKIP() << "strace or setarch -R is not usable here";
  }
  std::set<std::string> names;
  for (int run = 0; run < 2; ++run) {
    TempDirectory directory;
    WriteFile(directory / "message", kMessage);
    const std::string trace = (directory / "trace").string();
    const std::string command = "cd '" + directory.path().string() + "' && setarch -R strace -qq -e trace=openat -o '" +
                                trace + "' " + HELLO_PROGRAM + " >/dev/null 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    std::ifstream in(trace);
    std::string line;
    const std::regex temporary(R"re("\.hello\.bb\.([0-9a-f]{8})")re");
    std::smatch match;
    while (std::getline(in, line)) {
      if (std::regex_search(line, match, temporary)) names.insert(match[1]);
    }
  }
  EXPECT_EQ(names.size(), 2u);
}

}  // namespace
}  // namespace e2e
