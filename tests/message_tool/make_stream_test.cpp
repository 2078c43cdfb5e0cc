// make in little memory: a line of any length is only counted, the records go
// out as they are made (into OUT, or through the tool's temporary file to
// standard output), and that temporary file is never left behind, whether
// the make ends well, fails or is killed.
#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;

// An address space of 32 MB: far less than the inputs and the records below.
constexpr long kLittleMemory = 32L << 20;

// Why a run's address space says nothing here, or "".
std::string LimitMeansNothing() {
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer reserves more address space than the limit";
#else
  if (e2e::CommandFor(HELLO_MESSAGE_PROGRAM, "").words.size() > 1) return "an emulator runs the tool";
  return "";
#endif
}

// A saying of a million lines (41 MB): only the start of it is kept, and the
// places of its lines there.
TEST(MakeInLittleMemory, ASayingOfAnyLengthIsOnlyCounted) {
  const std::string why = LimitMeansNothing();
  if (!why.empty()) GTEST_SKIP() << why;
  const e2e::TempDirectory directory;
  {
    std::ofstream sayings(directory / "sayings.txt", std::ios::binary);
    const std::string line = std::string(40, 'x') + "\n";
    for (int index = 0; index < 1000000; ++index) sayings << line;
    sayings << "%\nok\n";
  }
  ToolSetup setup;
  setup.memoryBytes = kLittleMemory;
  const ToolResult result = RunTool(directory.path(), {"make", "--skip", "--fortune", "sayings.txt"}, "", {}, setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, Record("ok"));
  EXPECT_EQ(result.err, "hello-message: left out 1 saying longer than 80 bytes\n");
}

// A line of 128 MiB of zero bytes (a sparse file, with no line end in it),
// then one that fits: the first is counted, never held.
TEST(MakeInLittleMemory, ALineOfAnyLengthIsOnlyCounted) {
  const std::string why = LimitMeansNothing();
  if (!why.empty()) GTEST_SKIP() << why;
  const e2e::TempDirectory directory;
  {
    std::ofstream sparse(directory / "lines.txt", std::ios::binary);
    sparse.seekp(std::streamoff{128} << 20);
    sparse << "\n%\nok\n";
  }
  ToolSetup setup;
  setup.memoryBytes = kLittleMemory;
  const struct {
    std::vector<std::string> arguments;
    std::string records;
  } runs[] = {{{"make", "--skip", "lines.txt"}, Record("%") + Record("ok")},
              {{"make", "--skip", "--fortune", "lines.txt"}, Record("ok")}};
  for (const auto& run : runs) {
    const ToolResult result = RunTool(directory.path(), run.arguments, "", {}, setup);
    EXPECT_EQ(result.exitCode, 0) << run.arguments[2];
    EXPECT_EQ(result.out, run.records);
    EXPECT_NE(result.err.find("left out 1 "), std::string::npos) << result.err;
  }
}

// 600,000 records (48 MB) from 6 MB of lines, into OUT and to standard output.
TEST(MakeInLittleMemory, RecordsGoOutAsTheyAreMade) {
  const std::string why = LimitMeansNothing();
  if (!why.empty()) GTEST_SKIP() << why;
  constexpr int kLines = 600000;
  const e2e::TempDirectory directory;
  std::string lines;
  std::string records;
  for (int index = 0; index < kLines; ++index) {
    lines += std::to_string(index) + "\n";
    records += Record(std::to_string(index));
  }
  e2e::WriteFile(directory / "lines.txt", lines);
  ToolSetup setup;
  setup.memoryBytes = kLittleMemory;
  const ToolResult toFile = RunTool(directory.path(), {"make", "-o", "message", "lines.txt"}, "", {}, setup);
  EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_TRUE(e2e::ReadFile(directory / "message") == records);
  const ToolResult toOutput = RunTool(directory.path(), {"make", "lines.txt"}, "", {}, setup);
  EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
  EXPECT_TRUE(toOutput.out == records) << toOutput.out.size() << " bytes";
}

// The temporary file that holds the records on their way to standard output
// is never seen in its folder: not after a make that went well or failed, and
// not while one runs, whenever it is killed.
TEST(MakeToStandardOutput, LeavesNothingInTheTemporaryFolder) {
  const e2e::TempDirectory directory;
  const std::filesystem::path folder = directory / "temporary";
  std::filesystem::create_directory(folder);
  const std::vector<std::string> environment = {"TMPDIR=" + folder.string()};
  std::string lines;
  for (int index = 0; index < 60000; ++index) lines += "line " + std::to_string(index) + "\n";
  e2e::WriteFile(directory / "good.txt", lines);
  e2e::WriteFile(directory / "bad.txt", lines + std::string(81, 'x') + "\n");

  const ToolResult good = RunTool(directory.path(), {"make", "good.txt"}, "", environment);
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out.size(), 60000u * 80);
  const ToolResult bad = RunTool(directory.path(), {"make", "bad.txt"}, "", environment);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(e2e::DirectoryNames(folder).empty());

  std::mt19937 random(20261231);
  for (int round = 0; round < 20; ++round) {
    StartedTool run = StartTool(directory.path(), {"make", "good.txt"}, "", environment);
    const timespec pause{0, static_cast<long>(random() % 40000) * 1000};
    nanosleep(&pause, nullptr);
    kill(run.pid, round % 2 == 0 ? SIGKILL : SIGTERM);
    FinishTool(run);
    EXPECT_TRUE(e2e::DirectoryNames(folder).empty()) << "after " << pause.tv_nsec / 1000 << " us";
  }
}

// A temporary folder that is missing is named, and nothing is written.
TEST(MakeToStandardOutput, AMissingTemporaryFolderIsNamed) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"make"}, "one\n", {"TMPDIR=missing"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: a temporary file in missing: No such file or directory\n");
  EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace message_tool_test
