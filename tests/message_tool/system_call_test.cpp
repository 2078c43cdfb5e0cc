// The tool's system calls failing, through the project's fault library: a read
// interrupted by a signal is made again, a read or close that fails is
// reported with the system's message and exit 1, a write that answers 0 fails
// instead of looping, and nothing of a failed write stays in a file. Then pipes:
// check reads one as a stream; pick and odds, which need the length first,
// refuse one clearly.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;

std::vector<std::string> Fault(const char* function, int call, int errnoValue, bool answersZero = false) {
  std::vector<std::string> settings = {"LD_PRELOAD=" HELLO_FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                       std::string("FAULT_FUNCTION=") + function, "FAULT_CALL=" + std::to_string(call),
                                       "FAULT_ERRNO=" + std::to_string(errnoValue)};
  if (answersZero) settings.push_back("FAULT_ANSWER=0");
  return settings;
}

// Every read of standard input, from the first, answers at most `bytes`.
std::vector<std::string> ShortReads(int bytes) {
  std::vector<std::string> settings = Fault("read", 1, 0);
  settings.push_back("FAULT_ANSWER=" + std::to_string(bytes));
  return settings;
}

// From the program's write number `call` on, the writes to that call's
// descriptor each take at most `bytes`.
std::vector<std::string> ShortWrites(int call, int bytes) {
  std::vector<std::string> settings = Fault("write", call, 0);
  settings.push_back("FAULT_ANSWER=" + std::to_string(bytes));
  return settings;
}

// The tool's temporary file in the run's own folder.
std::vector<std::string> WithTemporaryFolder(std::vector<std::string> settings) {
  settings.push_back("TMPDIR=.");
  return settings;
}

struct FaultCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string input;
  std::vector<std::string> fault;
  int exitCode = 0;
  std::string err;
  std::string messageAfter;  // the file "message" afterwards (it holds Record("old") first)
  std::string out;
};

// clang-format off
const std::vector<FaultCase> kFaultCases = {
    {"InterruptedReadIsMadeAgain", {"make"}, "one\n", Fault("read", 1, EINTR), 0, "", Record("old"), Record("one")},
    {"FailedReadStops", {"make"}, "one\n", Fault("read", 1, EIO), 1,
     "hello-message: standard input: Input/output error\n", Record("old"), ""},
    {"FailedReadOfAMessageFileStops", {"check", "message"}, "", Fault("read", 1, EIO), 1,
     "hello-message: message: Input/output error\n", Record("old"), ""},
    {"InterruptedRecordReadIsMadeAgain", {"pick", "message", "10:00"}, "", Fault("pread", 1, EINTR), 0, "",
     Record("old"), "10:00:00.00, tick count 655433: record 1 of 1\nGOOD DAY ! :\n1: old\n"},
    // A whole record in one read: no second read is made (the second would fail).
    {"ARecordIsOneRead", {"pick", "message", "10:00"}, "", Fault("pread", 2, EIO), 0, "", Record("old"),
     "10:00:00.00, tick count 655433: record 1 of 1\nGOOD DAY ! :\n1: old\n"},
    {"FailedRecordReadStops", {"pick", "message", "10:00"}, "", Fault("pread", 1, EIO), 1,
     "hello-message: message: Input/output error\n", Record("old"), ""},
    {"InterruptedWriteIsMadeAgain", {"make"}, "one\n", Fault("write", 1, EINTR), 0, "", Record("old"), Record("one")},
    // The first write is the records' into the tool's temporary file; the
    // second copies them to standard output.
    {"WriteAnsweringZeroFails", {"make"}, "one\n", Fault("write", 2, 0, true), 1,
     "hello-message: standard output: No space left on device\n", Record("old"), ""},
    {"TemporaryFileThatTakesNothingFails", {"make"}, "one\n", WithTemporaryFolder(Fault("write", 1, 0, true)), 1,
     "hello-message: a temporary file in .: No space left on device\n", Record("old"), ""},
    // A file system that makes no unnamed files (the open of one is an open of
    // its folder): the file is made under a name, which goes at once.
    {"TemporaryFileWithoutUnnamedFilesLeavesNoName", {"make"}, "one\n",
     WithTemporaryFolder(Fault("opendir", 1, EOPNOTSUPP)), 0, "", Record("old"), Record("one")},
    {"FailedReadOfTheTemporaryFileStops", {"make"}, "one\n", WithTemporaryFolder(Fault("read", 3, EIO)), 1,
     "hello-message: a temporary file in .: Input/output error\n", Record("old"), ""},
    // Reads of one byte each: a byte-order mark and line ends that come in
    // pieces are read as whole ones.
    {"ReadsOfOneByteGiveTheSameRecords", {"make"}, "\xEF\xBB\xBFone\r\ntwo\r\n\r\nthree",
     ShortReads(1), 0, "hello-message: left out 1 blank line\n", Record("old"),
     Record("one") + Record("two") + Record("three")},
    {"SayingsReadAByteAtATime", {"make", "--fortune"}, "\xEF\xBB\xBF one\r\n two \r\n%\r\nthree\n%",
     ShortReads(1), 0, "", Record("old"), Record("one two") + Record("three")},
    {"Utf16ReadAByteAtATimeIsNamed", {"make"}, std::string("\xFF\xFEo\0", 4), ShortReads(1), 1,
     "hello-message: standard input: UTF-16 text (little-endian, as Notepad saves \"Unicode\"): save it as UTF-8\n",
     Record("old"), ""},
    {"AddWhoseWriteAnswersZeroAddsNothing", {"add", "message", "new"}, "", Fault("write", 1, 0, true), 1,
     "hello-message: message: No space left on device\n", Record("old"), ""},
    {"AddWhoseWriteFailsAddsNothing", {"add", "message", "new"}, "", Fault("write", 1, ENOSPC), 1,
     "hello-message: message: No space left on device\n", Record("old"), ""},
    {"AddWhoseCloseFailsIsReported", {"add", "message", "new"}, "", Fault("close", 1, EIO), 1,
     "hello-message: message: Input/output error\n", Record("old") + Record("new"), ""},
    // Writes that take a few bytes each: the rest is written after them.
    {"ShortWritesOfAnAddGiveWholeRecords", {"add", "message", "new", "two"}, "", ShortWrites(1, 1), 0, "",
     Record("old") + Record("new") + Record("two"), ""},
    {"ShortWritesToStandardOutputGiveWholeRecords", {"make"}, "one\ntwo\n", ShortWrites(2, 7), 0, "", Record("old"),
     Record("one") + Record("two")},
    {"InterruptedLockIsTakenAgain", {"add", "message", "new"}, "", Fault("flock", 1, EINTR), 0, "",
     Record("old") + Record("new"), ""},
    {"AddWhoseLockFailsAddsNothing", {"add", "message", "new"}, "", Fault("flock", 1, ENOLCK), 1,
     "hello-message: message: No locks available\n", Record("old"), ""},
    {"MakeToAFileWhoseWriteFailsLeavesIt", {"make", "-o", "message"}, "one\n", Fault("write", 1, ENOSPC), 1,
     "hello-message: message: No space left on device\n", Record("old"), ""},
    // Reads that answer a few bytes each: the records are put together whole.
    {"ShortReadsGiveWholeRecords", {"list", "-"}, Record("one") + Record("two"), ShortReads(50), 0, "", Record("old"),
     "1: one\n2: two\n"},
    // The first close is of the look at the earlier file; the second the new file's.
    // A device is written where it stands, through the tool's temporary file:
    // the third close is the device's, and its failure is reported.
    {"MakeToADeviceWhoseCloseFailsSaysSo", {"make", "-o", "/dev/null"}, "one\n", Fault("close", 3, EIO), 1,
     "hello-message: /dev/null: Input/output error\n", Record("old"), ""},
    {"MakeToAFileWhoseCloseFailsLeavesIt", {"make", "-o", "message"}, "one\n", Fault("close", 2, EIO), 1,
     "hello-message: message: Input/output error\n", Record("old"), ""},
};
// clang-format on

class SystemCall : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SystemCall, FailsCleanly) {
  const FaultCase& test = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("old"));
  const ToolResult result = RunTool(directory.path(), test.arguments, test.input, test.fault);
  EXPECT_EQ(result.exitCode, test.exitCode);
  EXPECT_EQ(result.err, test.err);
  EXPECT_EQ(result.out, test.out);
  EXPECT_EQ(e2e::ReadFile(directory / "message"), test.messageAfter);
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), std::vector<std::string>{"message"});
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemCall, ::testing::ValuesIn(kFaultCases),
                         [](const auto& test) { return test.param.name; });

// A write that fails on a full disk, and then the close: the message names
// the first failure, and nothing of the add stays.
TEST(SystemCalls, TheFirstFailureIsNamed) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("old"));
  std::vector<std::string> faults = Fault("close", 1, EIO);
  faults.push_back("FULL_FOLDER=" + directory.path().string());
  const ToolResult result = RunTool(directory.path(), {"add", "message", "new"}, "", faults);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: message: No space left on device\n");
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("old"));
}

// Runs the tool on a named pipe in a fresh folder, `contents` written into it
// by a writer process of its own, started after the tool (see StartedTool).
ToolResult RunOnPipe(const std::vector<std::string>& arguments, const std::string& contents) {
  const e2e::TempDirectory directory;
  const std::string pipe = (directory / "pipe").string();
  if (mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  StartedTool tool = StartTool(directory.path(), arguments);
  const pid_t writer = fork();
  if (writer < 0) throw std::runtime_error("fork");
  if (writer == 0) {
    // The tool may close its end before all is written (pick and odds refuse a
    // pipe at once): the writer then gets EPIPE, never the signal.
    signal(SIGPIPE, SIG_IGN);
    const int end = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    if (end >= 0 && write(end, contents.data(), contents.size()) < 0) {
      // the reader is gone: what it read is what counts
    }
    _exit(0);
  }
  const ToolResult result = FinishTool(tool);
  // A writer still waiting for a reader has nothing left to give.
  e2e::EndChild(writer);
  return result;
}

TEST(Pipe, CheckReadsItAsAStream) {
  const ToolResult good = RunOnPipe({"check", "pipe"}, Record("one") + Record("two"));
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out, "");
  const ToolResult text = RunOnPipe({"check", "pipe"}, "one\n");
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.out.find("pipe: likely cause: the file holds line ends: it looks like text"), std::string::npos)
      << text.out;
}

TEST(Pipe, PickAndOddsRefuseIt) {
  for (const char* command : {"pick", "odds"}) {
    const ToolResult result = RunOnPipe({command, "pipe"}, Record("one"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, std::string("hello-message: pipe: not a regular file (a pipe or a device): ") + command +
                              " needs the file's length beforehand; give a file\n");
  }
}

}  // namespace
}  // namespace message_tool_test
