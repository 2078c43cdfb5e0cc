// Running hello.exe (or hello-message.exe) under wine, headless, and the Linux program beside it, both
// with the clock frozen by libfaketime's `faketime` wrapper (which leaves
// nothing behind in /dev/shm) and their output captured.
//
// WineSuite, a test environment, keeps one wine prefix and one persistent
// wineserver per user for the whole suite, in a folder of its own under TMPDIR
// (or /tmp): started before the first case, stopped after the last whatever the
// cases gave. When the suite runs as root, the cases that need file modes to
// count run as the unprivileged user, with a prefix of its own and copies of the
// programs that it can reach.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace wine {

namespace fs = std::filesystem;

// Where the Windows program's console is, for wine: it shows what a program
// writes to its console only on a terminal that is its standard output or
// standard error, so a case that reads the console gives it a pseudo-terminal
// there and keeps the other channel a pipe.
enum class Console {
  None,              // standard output and standard error are pipes: no console at all
  OnStandardOutput,  // a pseudo-terminal as standard output
  OnStandardError,   // a pseudo-terminal as standard error
};

// The Windows programs of the suite.
enum class Windows {
  Hello,       // hello.exe
  BreakProbe,  // break_probe.exe
  Tool,        // hello-message.exe
  FileHolder,  // file_holder.exe NAME SHARING: another program holding a file open
};

struct WindowsRun {
  std::string clock;  // "2026-12-22 HH:MM:SS.ffffff", local time (TZ=UTC)
  Console console = Console::None;
  bool unprivileged = false;  // as the unprivileged user when the suite runs as root
  Windows program = Windows::Hello;
  std::string command;                 // a program of wine's own (cmd) instead, when not empty
  std::string input;                   // standard input (a pipe), when not empty; else /dev/null
  std::vector<std::string> settings;   // NAME=value
  std::vector<std::string> arguments;  // the command line after the program's name
};

struct Programs {
  fs::path helloExe;      // hello.exe
  fs::path breakProbe;    // break_probe.exe
  fs::path messageTool;   // hello-message.exe
  fs::path fileHolder;    // file_holder.exe
  fs::path linuxHello;    // the Linux build of hello
  fs::path faultLibrary;  // the fault library of that build, which wine's own calls reach too
};

// A Windows program left running, its standard input a pipe that the test
// holds open (for file_holder.exe, the cue to let go is its end).
struct StartedWindows {
  e2e::Running running;
  int input = -1;
};

class WineSuite : public ::testing::Environment {
 public:
  explicit WineSuite(Programs programs);
  void SetUp() override;
  void TearDown() override;

  // A fresh, empty directory for one run, handed to the user that runs it.
  static fs::path NewDirectory(bool unprivileged);
  static e2e::RunResult RunWindows(const fs::path& directory, const WindowsRun& run);
  // The same in steps: started (`run.input` is not given to it), then, once
  // its standard input is closed, waited for as long as a run may take.
  static StartedWindows StartWindows(const fs::path& directory, const WindowsRun& run);
  static e2e::RunResult FinishWindows(StartedWindows& started);
  // Reads the started program's standard output until `text` has come (true),
  // or it has ended or `seconds` have passed (false); what it read is gone
  // from the output that FinishWindows gives.
  static bool AwaitOutput(StartedWindows& started, const std::string& text, double seconds);
  static e2e::RunResult RunLinux(const fs::path& directory, const std::string& clock,
                                 const std::vector<std::string>& settings = {});
  static const Programs& Originals();
  static const Programs& Copies();  // where every user of the suite can reach them

 private:
  void Prepare();
};

// What a terminal showed, as text: wine's escape sequences removed, carriage
// returns and blanks at the ends of lines dropped, empty lines left out.
std::vector<std::string> ShownLines(const std::string& screen);

}  // namespace wine
