// Running the built program in a directory of its own, with the clock fixed by
// libfaketime, its output captured, and (where the suite runs as root) as an
// unprivileged user so that file permissions count. Runs work wherever the
// build lies: as that user the program is started from a copy in memory, in a
// directory entered before the user is changed, so neither path needs to be
// within its reach. Every run leaves /dev/shm as it found it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The user the runs are made as when the suite itself runs as root.
constexpr uid_t kUnprivilegedId = 65534;

enum class TerminalMode {
  None,    // no controlling terminal (setsid); stdin from /dev/null
  Pseudo,  // a pseudo-terminal as the controlling terminal; stdout/stderr still captured
};

// Who runs the program when the suite runs as root (a suite run by another
// user always runs it as that user).
enum class Runner {
  Unprivileged,             // the unprivileged user, to whom the directory and all in it are handed first
  UnprivilegedAsOwnersAre,  // the unprivileged user, the owners left as the test set them
  Root,                     // root itself
};

struct RunOptions {
  std::string clock = "2026-12-22 10:00:30";  // local time, frozen (TZ=UTC)
  Runner runner = Runner::Unprivileged;
  std::vector<int> heldSignals;  // held as the program starts (as a parent may hold them), each one pending
  TerminalMode terminal = TerminalMode::None;
  std::vector<std::string> extraEnvironment;  // NAME=value; LD_PRELOAD's libraries after libfaketime
  long fileSizeLimit = -1;                    // bytes (RLIMIT_FSIZE); -1: as the suite's own
  std::vector<std::string> arguments;         // the command line after the program's name

  RunOptions& At(std::string localTime) {
    clock = std::move(localTime);
    return *this;
  }
  RunOptions& On(TerminalMode mode) {
    terminal = mode;
    return *this;
  }
  RunOptions& LimitFileSize(long bytes) {
    fileSizeLimit = bytes;
    return *this;
  }
  RunOptions& WithArguments(std::vector<std::string> commandLine) {
    arguments = std::move(commandLine);
    return *this;
  }
  RunOptions& As(Runner who) {
    runner = who;
    return *this;
  }
  RunOptions& Holding(std::vector<int> signals) {
    heldSignals = std::move(signals);
    return *this;
  }
  RunOptions& With(std::string setting) {
    extraEnvironment.push_back(std::move(setting));
    return *this;
  }
};

struct RunResult {
  int exitCode = -1;   // the exit status, or -1 when the program did not exit by itself
  int signal = 0;      // the signal that ended it, if any
  std::string out;     // standard output
  std::string err;     // standard error
  std::string screen;  // what reached the pseudo-terminal (carriage returns removed)
  // The files libfaketime made for the run's process and did not remove itself
  // (the run removes them afterwards).
  std::vector<std::string> sharedMemoryLeft;
};

// A fresh directory, removed with all it holds at the end of the test.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Every entry below `directory` and the directory itself, to the unprivileged
// user, when the suite runs as root.
void HandOver(const std::filesystem::path& directory);

// A file of the build as a read-only file in memory that the unprivileged user
// may run or load (the build may lie where that user cannot reach); its
// descriptor, closed on exec.
int MemoryImage(const std::string& path);

// The libfaketime preload library, or an empty string when it is not installed.
// (In a cross build, the suites' own frozen clock, which reads FAKETIME alike.)
std::string FakeTimeLibrary();

// How a program of this build is started: its own path, or in a cross build the
// emulator's words before it. A library to preload goes in through LD_PRELOAD,
// or through the emulator's own option, so that it reaches the program and never
// the emulator.
struct ProgramCommand {
  std::vector<std::string> words;        // the first names the file to run
  std::vector<std::string> environment;  // NAME=value to add
};
ProgramCommand CommandFor(const std::string& program, const std::string& preload);

// The number of openat that /proc/<pid>/syscall shows while a run waits in it:
// the target's own, or under qemu-user, which makes the program's calls as its
// own, the x86-64 host's.
long OpenAtSystemCall();

// Runs hello in `directory` and waits for it. When the suite runs as root, the
// directory and all in it are handed to the unprivileged user first and the
// program runs as that user.
RunResult RunHello(const std::filesystem::path& directory, const RunOptions& options = {});

// A run in progress: its process and the ends of its output that the test reads.
struct Running {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  int terminal = -1;  // the pseudo-terminal's master side, in TerminalMode::Pseudo
};

// The names in /dev/shm that libfaketime gives the files of process `pid`.
std::vector<std::string> FakeTimeSharedMemoryNames(pid_t pid);

// Starts hello in `directory` without waiting for it. When the environment
// names a file in HELLO_E2E_RUN_LOG, the run's process number is added to it as
// the run starts ("started <pid>") and once its files are removed ("cleaned
// <pid>"), so that runs ended without their clean-up can be found.
Running StartHello(const std::filesystem::path& directory, const RunOptions& options = {});
// Collects the output of a started run and waits for it to end; a run still going
// after `seconds` is killed. Then removes what libfaketime left of it.
RunResult FinishHello(Running& running, double seconds = 20.0);

// Waits for child `pid` to end and answers its wait status; one still running
// at `deadline` (a reading of CLOCK_MONOTONIC, in seconds) is killed, and
// `killed` says so. A test whose process hangs fails instead of holding up its
// suite.
int WaitForChild(pid_t pid, double deadline, bool& killed);
// Ends child `pid` at once, if it has not ended, and waits for it.
void EndChild(pid_t pid);
double MonotonicSeconds();

// Files and records.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::vector<std::string> DirectoryNames(const std::filesystem::path& directory);

// Blanks to fill `text` up to 80 bytes.
std::string Record(const std::string& text);
// `piece`, `times` over.
std::string Repeat(const std::string& piece, size_t times);

}  // namespace e2e
