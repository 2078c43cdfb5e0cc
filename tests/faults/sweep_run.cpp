// The fault sweeps' folders and runs (sweep_run.h).
#include "tests/faults/sweep_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/program_run.h"

#ifndef HELLO_PROGRAM
#error "HELLO_PROGRAM must name the built program"
#endif
#ifndef HELLO_FAULT_LIBRARY
#error "HELLO_FAULT_LIBRARY must name the fault library"
#endif
#ifndef HELLO_EMULATOR
#define HELLO_EMULATOR ""
#endif

namespace faults {
namespace fs = std::filesystem;

const char* const kNote = "hello.bb";
const char* const kEveningGreeting = "GOOD EVENING ! :";
const std::vector<std::string> kThreeRecords = {std::string(80, 'A'), std::string(80, 'B'), std::string(80, 'C')};
const std::string kRecords = kThreeRecords[0] + kThreeRecords[1] + kThreeRecords[2];
const std::vector<std::string> kZeroRecord = {std::string(80, '\0')};

const std::vector<Folder> kFolders = {
    // The note is new: its name is looked for by a scan (the first open of a
    // folder), and its folder flushed after the move (the second).
    {"Records", {{"message", kRecords}}, kThreeRecords, {"readlink", "access", "fstat", "flistxattr"}, 2},
    // Found by a scan of the folder; the old note is replaced.
    {"MixedCaseNameAndOldNote",
     {{"Message", kRecords}, {kNote, "an old note\r\n"}},
     kThreeRecords,
     {"readlink", "access"}},
    // Both files are created: the message file's name is scanned for at its
    // open and at its create, the note's at its own, then the note's folder
    // is flushed.
    {"Empty", {}, kZeroRecord, {"access", "fstat", "flistxattr"}, 4},
    // The note is a link to a file elsewhere: the link is replaced, the file
    // it leads to stays as it was.
    {"LinkedNote",
     {{"message", kRecords}, {kNote, "->box/note"}, {"box", "/"}, {"box/note", "kept\r\n"}},
     kThreeRecords,
     {"readlink", "access", "opendir", "readdir", "closedir", "fstat", "flistxattr"}},
};

// The note's close is the last, after the message file's and, when the note
// exists as a file, the close of the look at its name.
NoteCalls NoteCallsOf(const Folder& folder) {
  const auto note = folder.before.find(kNote);
  const bool noteIsFile = note != folder.before.end() && note->second.rfind("->", 0) != 0;
  return NoteCalls{noteIsFile ? 3ul : 2ul, noteIsFile, folder.folderFlush};
}

std::string Describe(const Fault& fault) {
  return fault.function + " call " + std::to_string(fault.call) + " errno " + std::to_string(fault.errnoValue) + " (" +
         strerrorname_np(fault.errnoValue) + ")";
}

namespace {

constexpr double kSecondsPerRun = 20;  // a run still going then has hung

Holdings HoldingsOf(const fs::path& root) {
  Holdings holdings;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      holdings[name] = "->" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      holdings[name] = "/";
    } else {
      holdings[name] = e2e::ReadFile(entry.path());
    }
  }
  return holdings;
}

void Make(const fs::path& root, const Holdings& holdings) {
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [name, contents] : holdings) {
    if (contents == "/") fs::create_directories(root / name);
  }
  for (const auto& [name, contents] : holdings) {
    if (contents.rfind("->", 0) == 0) {
      fs::create_symlink(contents.substr(2), root / name);
    } else if (contents != "/") {
      e2e::WriteFile(root / name, contents);
    }
  }
}

}  // namespace

Scratch::Scratch() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/hello-faults-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

Scratch::~Scratch() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

Outcome Scratch::Run(const Holdings& before, const std::optional<Fault>& fault,
                     const std::vector<std::string>& settings, const std::vector<int>& closed) const {
  Make(root_ / "folder", before);
  return RunAgain(fault, settings, closed);
}

Outcome Scratch::RunAgain(const std::optional<Fault>& fault, const std::vector<std::string>& settings,
                          const std::vector<int>& closed) const {
  const fs::path folder = root_ / "folder";
  const fs::path mark = root_ / "mark", out = root_ / "out", err = root_ / "err";
  fs::remove(mark);

  e2e::ProgramCommand command = e2e::CommandFor(HELLO_PROGRAM, HELLO_FAULT_LIBRARY);
  std::vector<std::string> environment = {
      "TZ=UTC",
      "FAULT_CLOCK=1797957930",  // 2026-12-22 16:45:30 UTC: the evening
      "FAULT_MARK=" + mark.string(),
      "ASAN_OPTIONS=verify_asan_link_order=0",
  };
  environment.insert(environment.end(), command.environment.begin(), command.environment.end());
  if (fault) {
    environment.push_back("FAULT_FUNCTION=" + fault->function);
    environment.push_back("FAULT_CALL=" + std::to_string(fault->call));
    environment.push_back("FAULT_ERRNO=" + std::to_string(fault->errnoValue));
    if (fault->answerBytes) environment.push_back("FAULT_ANSWER=" + std::to_string(*fault->answerBytes));
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> pointers;
  for (std::string& entry : environment) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  const std::string file = command.words.front();
  if (command.words.size() == 1) command.words.front() = "hello";  // an emulator keeps its own words
  std::vector<char*> arguments;
  for (std::string& word : command.words) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    setsid();  // no controlling terminal: the message comes on standard error
    const int nothing = open("/dev/null", O_RDONLY);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (nothing < 0 || outFile < 0 || errFile < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
        dup2(outFile, STDOUT_FILENO) < 0 || dup2(errFile, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    for (const int descriptor : closed) close(descriptor);
    execve(file.c_str(), arguments.data(), pointers.data());
    _exit(127);
  }
  bool killed = false;
  const int status = e2e::WaitForChild(child, e2e::MonotonicSeconds() + kSecondsPerRun, killed);
  Outcome outcome;
  outcome.hung = killed;
  if (WIFEXITED(status) && !killed) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status) && !killed) outcome.signal = WTERMSIG(status);
  outcome.out = e2e::ReadFile(out);
  outcome.err = e2e::ReadFile(err);
  outcome.after = HoldingsOf(folder);
  outcome.faultGiven = fs::exists(mark);
  return outcome;
}

bool Emulated() { return HELLO_EMULATOR[0] != 0; }

std::vector<int> ErrnosToSweep(const FunctionRow& function) {
  if (!Emulated()) return function.errnos;
  for (const int errnoValue : function.errnos) {
    if (errnoValue == EIO) return {EIO};  // a critical error, where the function has one
  }
  return {function.errnos.front()};
}

// Every signal whose default ends the process is held while the note is
// made: the usual ones, and those a user or a profiler sends.
std::vector<int> SignalsToSend() {
  if (Emulated()) return {SIGTERM, SIGKILL};
  return {SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO, SIGRTMIN + 2, SIGKILL};
}

std::optional<std::string> NoteIn(const Holdings& holdings) {
  const auto note = holdings.find(kNote);
  if (note == holdings.end()) return std::nullopt;
  return note->second;
}

bool IsCompleteNote(const std::string& note, const std::vector<std::string>& records) {
  for (const char* greeting : {"GOOD NIGHT ! :", "GOOD MORNING ! :", "GOOD DAY ! :", "GOOD EVENING ! :"}) {
    for (const std::string& record : records) {
      if (note == std::string(greeting) + "\r\n" + record + "\r\n \r\n") return true;
    }
  }
  return false;
}

}  // namespace faults
