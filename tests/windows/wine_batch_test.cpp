// hello-note.bat of the Windows zip under wine's cmd, in a folder laid out as
// the unpacked zip (hello.exe, the batch file with its CR LF line ends, a
// message file), started from another folder: it writes the note in its own
// folder with the hello.exe beside it and shows it, or shows hello's message
// and the error number, and keeps the error as its own exit code; its pause is
// answered on standard input.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/windows/wine_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Files;
using e2e::Record;
using wine::Console;
using wine::WindowsRun;
using wine::WineSuite;

constexpr char kClock[] = "2026-12-22 10:00:30";
const std::string kRecords = Record("first record") + Record("second record");

// A failure's lines, or for a normal run none: then the console must show the
// lines of the note that the Linux program writes at the same time.
struct BatchCase {
  const char* name;
  bool readOnlyMessage;
  int exitCode;
  std::vector<std::string> failureShown;
};

void PrintTo(const BatchCase& example, std::ostream* out) { *out << example.name; }

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

class WindowsBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(WindowsBatch, ShowsTheNoteOrTheError) {
  const BatchCase& example = GetParam();
  const fs::path linuxDirectory = WineSuite::NewDirectory(false);
  e2e::MakeFiles(linuxDirectory, {{"message", kRecords}});
  ASSERT_EQ(WineSuite::RunLinux(linuxDirectory, kClock).exitCode, 0);
  const std::string note = e2e::ReadFile(linuxDirectory / "hello.bb");

  const fs::path directory = WineSuite::NewDirectory(true);
  e2e::MakeFiles(directory, {{"message", kRecords},
                             {"hello-note.bat", WithCrLf(e2e::ReadFile(HELLO_NOTE_BATCH))},
                             {"hello.exe", e2e::ReadFile(WineSuite::Copies().helloExe)}});
  // The files are made by the suite's own user, the folder is the run's.
  ASSERT_EQ(chmod((directory / "hello.exe").c_str(), 0755), 0);
  ASSERT_EQ(chmod((directory / "message").c_str(), example.readOnlyMessage ? 0444 : 0666), 0);

  // Started from another folder, as a shortcut or the Task Scheduler may: the
  // batch file goes to its own (wine shows the root of Linux as drive Z:).
  const fs::path elsewhere = WineSuite::NewDirectory(true);
  std::string batch = "Z:" + (directory / "hello-note.bat").string();
  std::replace(batch.begin(), batch.end(), '/', '\\');
  WindowsRun run;
  run.command = "cmd";
  run.arguments = {"/c", batch};
  run.clock = kClock;
  run.console = Console::OnStandardOutput;
  run.unprivileged = true;
  run.input = "\n";  // the key for its pause
  const e2e::RunResult result = WineSuite::RunWindows(elsewhere, run);
  EXPECT_EQ(result.exitCode, example.exitCode);
  EXPECT_TRUE(e2e::Holdings(elsewhere).empty());

  const std::vector<std::string> noteLines = wine::ShownLines(note);
  const std::vector<std::string>& expected = example.exitCode == 0 ? noteLines : example.failureShown;
  const std::vector<std::string> shown = wine::ShownLines(result.screen);
  auto at = shown.begin();
  for (const std::string& line : expected) {
    at = std::find(at, shown.end(), line);
    ASSERT_NE(at, shown.end()) << "not shown, or not in this order: " << line << "\nscreen:\n" << result.screen;
  }
  if (example.exitCode != 0) {
    EXPECT_EQ(std::find(shown.begin(), shown.end(), noteLines.front()), shown.end()) << result.screen;
  }

  chmod((directory / "message").c_str(), 0644);
  const Files after = e2e::Holdings(directory);
  if (example.exitCode == 0) {
    ASSERT_EQ(after.count("hello.bb"), 1u);
    EXPECT_EQ(after.at("hello.bb"), note);
  } else {
    EXPECT_EQ(after.count("hello.bb"), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Batch, WindowsBatch,
                         ::testing::Values(BatchCase{"WritesAndShowsTheNote", false, 0, {}},
                                           BatchCase{"ShowsTheMessageAndTheErrorNumber",
                                                     true,
                                                     75,
                                                     {"Error 75  at pgm-ctr: 27",
                                                      "hello stopped with error 75: README.txt says what it means."}}),
                         [](const ::testing::TestParamInfo<BatchCase>& test) { return std::string(test.param.name); });

}  // namespace
