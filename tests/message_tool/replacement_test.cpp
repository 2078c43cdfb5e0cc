// The files hello-message writes, against the rules of a file replaced whole
// (the table in tests/support/replacement_cases.h, the same as hello's note),
// and what only the tool meets: a make ended by a signal while it writes, an
// append under a file-size limit, an append to a FIFO that nobody reads.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/program_run.h"
#include "tests/support/replacement_cases.h"

namespace message_tool_test {
namespace {

using e2e::Record;

// The table's make as this build runs it.
replacement::Program OnThisHost(replacement::Program program) {
  program.run = [](const std::filesystem::path& folder, bool asRoot) {
    ToolSetup setup;
    setup.unprivileged = !asRoot;
    setup.keepOwners = true;
    return RunTool(folder, {"make", "-o", "message", "lines.txt"}, "", {}, setup).exitCode;
  };
  return program;
}

class OutputByRule : public ::testing::TestWithParam<replacement::Case> {
 protected:
  e2e::TempDirectory directory_;
};

TEST_P(OutputByRule, IsLeftAsTheRuleSays) {
  const std::string unavailable = replacement::Unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  replacement::RunCase(GetParam(), OnThisHost(replacement::ToolOutput()), directory_.path());
}

// A make that fails after writing a part of its records leaves every kind of
// OUT as it was: one rewritten in place and a FIFO's reader too, which get
// the records only once all is well.
TEST_P(OutputByRule, IsLeftAsItWasByAFailedMake) {
  const std::string unavailable = replacement::Unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  replacement::RunCase(GetParam(), OnThisHost(replacement::FailedToolOutput()), directory_.path());
}

INSTANTIATE_TEST_SUITE_P(Rules, OutputByRule, ::testing::ValuesIn(replacement::kCases),
                         [](const ::testing::TestParamInfo<replacement::Case>& test) {
                           return std::string(test.param.name);
                         });

// make -o into another folder, named from here or from the root: the
// temporary file lies beside OUT, in that folder, and nothing stays outside
// it, also when the folder the tool runs in may not be written.
TEST(MakeIntoAnotherFolder, WritesBesideOutOnly) {
  struct Place {
    const char* name;
    bool absolute;
    bool runFolderReadOnly;
  };
  for (const Place place : {Place{"relative", false, false}, Place{"absolute", true, false},
                            Place{"from a folder that may not be written", false, true}}) {
    e2e::TempDirectory directory;
    std::filesystem::create_directory(directory / "dir");
    e2e::WriteFile(directory / "lines.txt", "one\ntwo\n");
    const std::string out = place.absolute ? (directory / "dir" / "out").string() : "dir/out";
    // A folder that may not be written counts for the unprivileged user only
    // (the folder is handed to it when the suite runs as root).
    ToolSetup setup;
    setup.unprivileged = place.runFolderReadOnly;
    if (place.runFolderReadOnly) {
      ASSERT_EQ(chmod(directory.path().c_str(), 0555), 0);
    }
    const ToolResult result = RunTool(directory.path(), {"make", "-o", out, "lines.txt"}, "", {}, setup);
    chmod(directory.path().c_str(), 0700);
    EXPECT_EQ(result.exitCode, 0) << place.name << ": " << result.err;
    EXPECT_EQ(e2e::ReadFile(directory / "dir" / "out"), Record("one") + Record("two")) << place.name;
    EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"dir", "lines.txt"})) << place.name;
    EXPECT_EQ(e2e::DirectoryNames(directory / "dir"), std::vector<std::string>{"out"}) << place.name;
  }
}

// add makes a missing file as a new file is made: mode 0666 less the umask.
TEST(AddToAMissingFile, GivesItTheModeOfTheUmask) {
  e2e::TempDirectory directory;
  const mode_t mask = umask(027);
  const ToolResult result = RunTool(directory.path(), {"add", "message", "one"});
  umask(mask);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  struct stat status {};
  ASSERT_EQ(stat((directory / "message").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
}

// A make ended by a signal at any moment, while it reads and while it writes:
// OUT is the earlier file or the whole new one, and no temporary file stays.
TEST(MakeEndedBySignal, LeavesNoTemporaryFile) {
  std::string lines;
  for (int index = 0; index < 60000; ++index) lines += "line " + std::to_string(index) + "\n";
  const std::string earlier = Record("old");
  std::mt19937 random(20261231);
  const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};
  for (int round = 0; round < 40; ++round) {
    e2e::TempDirectory directory;
    e2e::WriteFile(directory / "lines.txt", lines);
    e2e::WriteFile(directory / "message", earlier);
    StartedTool run = StartTool(directory.path(), {"make", "-o", "message", "lines.txt"});
    const timespec pause{0, static_cast<long>(random() % 60000) * 1000};
    nanosleep(&pause, nullptr);
    kill(run.pid, signals[round % 4]);
    FinishTool(run);
    const std::string after = e2e::ReadFile(directory / "message");
    EXPECT_TRUE(after == earlier || after.size() == 60000 * 80) << after.size() << " bytes";
    EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines.txt", "message"}))
        << "after " << pause.tv_nsec / 1000 << " us";
  }
}

// A make that waits for its input with OUT's new file begun, ended by each
// signal whose default ends a process: no temporary file stays. (Of the
// real-time signals the first two: qemu-user keeps the last for itself.)
TEST(MakeEndedBySignal, AnyEndingSignalLeavesNoTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                           SIGRTMIN, SIGRTMIN + 1}) {
    e2e::TempDirectory directory;
    e2e::WriteFile(directory / "message", Record("old"));
    ASSERT_EQ(mkfifo((directory / "lines").c_str(), 0600), 0);
    StartedTool run = StartTool(directory.path(), {"make", "-o", "message", "lines"});
    const int writer = open((directory / "lines").c_str(), O_WRONLY | O_CLOEXEC);  // once the tool reads it
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "one\n", 4), 4);
    // The new file is begun before the first line is read.
    for (int wait = 0; wait < 1000 && e2e::DirectoryNames(directory.path()).size() < 3; ++wait) usleep(10000);
    EXPECT_EQ(e2e::DirectoryNames(directory.path()).size(), 3u) << "signal " << signal;
    kill(run.pid, signal);
    close(writer);
    FinishTool(run);
    EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("old")) << "signal " << signal;
    EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines", "message"}))
        << "signal " << signal;
  }
}

// A parent that holds a signal on purpose (a supervisor): the make keeps it
// held while OUT's new file stands, so one sent meanwhile does not end it.
TEST(MakeEndedBySignal, ASignalTheParentHeldStaysHeld) {
  e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("old"));
  ASSERT_EQ(mkfifo((directory / "lines").c_str(), 0600), 0);
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  sigaddset(&held, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  StartedTool run = StartTool(directory.path(), {"make", "-o", "message", "lines"});
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  const int writer = open((directory / "lines").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "one\n", 4), 4);
  for (int wait = 0; wait < 1000 && e2e::DirectoryNames(directory.path()).size() < 3; ++wait) usleep(10000);
  usleep(50000);
  kill(run.pid, SIGUSR1);
  close(writer);
  const ToolResult result = FinishTool(run);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines", "message"}));
}

// An append beyond a file-size limit is reported, and the file is cut back to
// its whole records, so that later appends still take it.
TEST(AddUnderAFileSizeLimit, ReportsItAndKeepsWholeRecords) {
  e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  ToolSetup setup;
  setup.fileSizeLimit = 200;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "two", "three"}, "", {}, setup);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: message: File too large\n");
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
  EXPECT_EQ(RunTool(directory.path(), {"add", "message", "two"}).exitCode, 0);
}

// An append beyond the limit whose cut back fails too: the message says that
// part of it stays.
TEST(AddUnderAFileSizeLimit, ThatCannotBeCutBackSaysSo) {
  e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  ToolSetup setup;
  setup.fileSizeLimit = 200;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "two", "three"}, "",
                                    {"LD_PRELOAD=" HELLO_FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                     "FAULT_FUNCTION=ftruncate", "FAULT_CALL=1", "FAULT_ERRNO=5"},
                                    setup);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: message: File too large; the part written could not be taken back\n");
}

// An OUT that is a link to a device, a FIFO or a descriptor (as /dev/stdout
// is) is refused before anything is read: the new file would take the link's
// place.
TEST(MakeToALink, OfADeviceOrAFifoIsRefusedAndKept) {
  e2e::TempDirectory directory;
  e2e::WriteFile(directory / "lines.txt", "one\n");
  ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
  // The last as /dev/stdout leads to standard output: a file here.
  for (const char* target : {"/dev/null", "fifo", "/proc/self/fd/1"}) {
    std::filesystem::remove(directory / "message");
    std::filesystem::create_symlink(target, directory / "message");
    const ToolResult result = RunTool(directory.path(), {"make", "-o", "message", "lines.txt"});
    EXPECT_EQ(result.exitCode, 1) << target;
    EXPECT_EQ(result.err,
              "hello-message: message: a symbolic link to a device, a FIFO or a descriptor (as /dev/stdout is), which "
              "a new file would replace: name the device itself, or leave out -o for standard output; nothing "
              "written\n");
    EXPECT_TRUE(std::filesystem::is_symlink(directory / "message")) << target;
  }
}

// An append to a FIFO whose reader is slow to read: the records that the
// pipe cannot hold at once are written as the reader takes them, not refused.
TEST(AddToAFifo, WithASlowReaderWritesEveryRecord) {
  e2e::TempDirectory directory;
  ASSERT_EQ(mkfifo((directory / "message").c_str(), 0666), 0);
  const int reader = open((directory / "message").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> arguments = {"add", "message"};
  std::string records;
  for (int index = 0; index < 1000; ++index) {  // 80,000 bytes, more than a pipe holds
    arguments.push_back("text " + std::to_string(index));
    records += Record(arguments.back());
  }
  StartedTool run = StartTool(directory.path(), arguments);
  usleep(200000);
  std::string got;
  char block[4096];
  // Until every record is read, the writer is gone, or 60 s.
  for (int wait = 0; got.size() < records.size() && wait < 6000;) {
    const ssize_t count = read(reader, block, sizeof block);
    if (count > 0) {
      got.append(block, static_cast<size_t>(count));
    } else if (count == 0 && !got.empty()) {
      break;  // the writer is gone
    } else {
      usleep(10000);
      ++wait;
    }
  }
  close(reader);
  const ToolResult result = FinishTool(run);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(got == records) << got.size() << " bytes";
}

// An append to a FIFO that nobody reads is refused at once, never waited for.
TEST(AddToAFifo, WithoutAReaderIsRefusedAtOnce) {
  e2e::TempDirectory directory;
  ASSERT_EQ(mkfifo((directory / "message").c_str(), 0666), 0);
  StartedTool run = StartTool(directory.path(), {"add", "message", "one"});
  const ToolResult result = FinishTool(run, 10.0);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: message: a FIFO that no process reads; nothing written\n");
}

}  // namespace
}  // namespace message_tool_test
