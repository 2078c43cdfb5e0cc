#include "tests/support/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#ifndef HELLO_PROGRAM
#error "HELLO_PROGRAM must name the built program"
#endif
#ifndef HELLO_FAKETIME_LIBRARY
#define HELLO_FAKETIME_LIBRARY ""
#endif
// In a cross build: the emulator's words and its preload option, each list
// joined by "|".
#ifndef HELLO_EMULATOR
#define HELLO_EMULATOR ""
#endif
#ifndef HELLO_EMULATOR_PRELOAD
#define HELLO_EMULATOR_PRELOAD ""
#endif

namespace e2e {
namespace fs = std::filesystem;

namespace {

bool RunningAsRoot() { return geteuid() == 0; }

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::string(strerror(errno)));
}

}  // namespace

// Every entry below `directory` and the directory itself, to the unprivileged
// user; symbolic links themselves, never what they point to. An entry that a
// run beside this one removes meanwhile (its temporary note) needs nothing.
void HandOver(const fs::path& directory) {
  if (!RunningAsRoot()) return;
  if (lchown(directory.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) Fail("lchown " + directory.string());
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    if (lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0 && errno != ENOENT) {
      Fail("lchown " + entry.path().string());
    }
  }
}

// A file of the build as a file in memory that the unprivileged user may run or
// load: the build may lie where that user cannot reach. Read-only, as a file
// open for writing cannot be run.
int MemoryImage(const std::string& path) {
  const int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) Fail("open " + path);
  const int copy = memfd_create("hello", MFD_CLOEXEC);
  if (copy < 0) Fail("memfd_create");
  struct stat status {};
  if (fstat(source, &status) != 0) Fail("fstat " + path);
  off_t offset = 0;
  while (offset < status.st_size) {
    if (sendfile(copy, source, &offset, static_cast<size_t>(status.st_size - offset)) <= 0) Fail("sendfile");
  }
  close(source);
  const int readOnly = open(("/proc/self/fd/" + std::to_string(copy)).c_str(), O_RDONLY | O_CLOEXEC);
  if (readOnly < 0) Fail("reopening the copy of " + path);
  close(copy);
  return readOnly;
}

namespace {

// The program's image and the clock library's, each made once per process.
int ProgramImage() {
  static const int image = MemoryImage(HELLO_PROGRAM);
  return image;
}
int ClockLibraryImage(const std::string& library) {
  static const int image = MemoryImage(library);
  return image;
}

std::string DescriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

std::vector<std::string> SplitWords(const std::string& joined) {
  std::vector<std::string> words;
  if (joined.empty()) return words;
  size_t start = 0;
  for (size_t bar; (bar = joined.find('|', start)) != std::string::npos; start = bar + 1) {
    words.push_back(joined.substr(start, bar - start));
  }
  words.push_back(joined.substr(start));
  return words;
}

// A library to preload into a run, from where the unprivileged user can read
// it when the suite runs as root: the build may lie where that user cannot
// reach, so a copy is made, once a library, in a folder of its own under /tmp
// (which every user can reach), removed as the suite ends.
std::string ReachableLibrary(const std::string& library) {
  if (!RunningAsRoot()) return library;
  struct Copies {
    fs::path folder;
    std::map<std::string, std::string> made;  // library -> its copy
    ~Copies() {
      std::error_code ignored;
      if (!folder.empty()) fs::remove_all(folder, ignored);
    }
  };
  static Copies copies;
  if (copies.folder.empty()) {
    std::string pattern = "/tmp/hello-libraries-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    copies.folder = pattern;
    fs::permissions(copies.folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  const auto [entry, added] = copies.made.try_emplace(library);
  if (added) {
    const fs::path copy =
        copies.folder / (std::to_string(copies.made.size()) + "-" + fs::path(library).filename().string());
    fs::copy_file(library, copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    entry->second = copy.string();
  }
  return entry->second;
}

// Removes the files libfaketime keeps for process `pid` and answers which there were.
std::vector<std::string> RemoveFakeTimeFiles(pid_t pid) {
  std::vector<std::string> removed;
  for (const std::string& name : FakeTimeSharedMemoryNames(pid)) {
    if (unlink(("/dev/shm/" + name).c_str()) == 0) removed.push_back(name);
  }
  return removed;
}

// The same removal in a child between its fork and its exec, where nothing may
// be allocated: another thread of the tests (a reader beside overlapping runs)
// may have held the allocator's lock at the fork, and the child would wait for
// it for ever.
void RemoveFakeTimeFilesOfThisProcess() {
  char number[24];  // the process number in decimal, zero-ended
  size_t length = 0;
  for (unsigned long pid = static_cast<unsigned long>(getpid()); length == 0 || pid != 0; pid /= 10) {
    number[length++] = static_cast<char>('0' + pid % 10);
  }
  for (size_t low = 0, high = length - 1; low < high; ++low, --high) std::swap(number[low], number[high]);
  number[length] = 0;
  for (const char* prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
    char path[64];
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(path, prefix, prefixLength);
    std::memcpy(path + prefixLength, number, length + 1);
    unlink(path);
  }
}

// Adds "<event> <pid>" to the run log named by HELLO_E2E_RUN_LOG, if any.
void NoteInRunLog(const char* event, pid_t pid) {
  const char* log = getenv("HELLO_E2E_RUN_LOG");
  if (log == nullptr || *log == 0) return;
  const int file = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) Fail(std::string("cannot open ") + log);
  const std::string line = std::string(event) + " " + std::to_string(pid) + "\n";
  const bool written = write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());  // one append
  close(file);
  if (!written) Fail(std::string("cannot write ") + log);
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

}  // namespace

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int WaitForChild(pid_t pid, double deadline, bool& killed) {
  // Looked at again after half a millisecond, then after twice as long each
  // time up to 10 ms: a quick end is seen at once, a slow one costs no spin.
  timespec pause{0, 500'000};
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) Fail("waitpid");
    if (!killed && MonotonicSeconds() >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    nanosleep(&pause, nullptr);
    pause.tv_nsec = std::min(pause.tv_nsec * 2, 10'000'000L);
  }
}

void EndChild(pid_t pid) {
  bool killed = false;
  WaitForChild(pid, 0.0, killed);  // a deadline long past
}

TempDirectory::TempDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/hello-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Directories made read-only by a test must take their entries' removal.
  chmod(path_.c_str(), 0700);
  for (fs::recursive_directory_iterator it(path_, ignored), end; !ignored && it != end; it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(path_, ignored);
}

std::vector<std::string> FakeTimeSharedMemoryNames(pid_t pid) {
  // shm_open("/faketime_shm_<pid>") and sem_open("/faketime_sem_<pid>").
  const std::string number = std::to_string(pid);
  return {"faketime_shm_" + number, "sem.faketime_sem_" + number};
}

std::string FakeTimeLibrary() {
  const std::string configured = HELLO_FAKETIME_LIBRARY;
  if (!configured.empty() && access(configured.c_str(), R_OK) == 0) return configured;
  const char* fallback = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  return access(fallback, R_OK) == 0 ? fallback : "";
}

ProgramCommand CommandFor(const std::string& program, const std::string& preload) {
  ProgramCommand command;
  command.words = SplitWords(HELLO_EMULATOR);
  const bool emulated = !command.words.empty();
  if (!preload.empty()) {
    if (emulated) {
      std::vector<std::string> option = SplitWords(HELLO_EMULATOR_PRELOAD);
      if (option.empty()) throw std::runtime_error("the emulator has no preload option (HELLO_EMULATOR_PRELOAD)");
      option.back() += preload;
      command.words.insert(command.words.end(), option.begin(), option.end());
    } else {
      command.environment.push_back("LD_PRELOAD=" + preload);
    }
  }
  command.words.push_back(program);
  return command;
}

long OpenAtSystemCall() {
  constexpr long kHostOpenAt = 257;  // x86-64
  const std::vector<std::string> emulator = SplitWords(HELLO_EMULATOR);
  if (!emulator.empty() && fs::path(emulator.front()).filename().string().rfind("qemu-", 0) == 0) return kHostOpenAt;
  return SYS_openat;
}

Running StartHello(const fs::path& directory, const RunOptions& options) {
  const std::string fakeTime = FakeTimeLibrary();
  if (fakeTime.empty()) throw std::runtime_error("libfaketime.so.1 not found: apt-get install -y faketime");
  if (options.runner == Runner::Unprivileged) HandOver(directory);

  // Everything the child needs is made before the fork. As the unprivileged
  // user, the program and the clock library are run and loaded from their
  // images in memory, which the child keeps open across its exec.
  const bool dropPrivileges = RunningAsRoot() && options.runner != Runner::Root;
  const int image = dropPrivileges ? ProgramImage() : -1;
  const int clockImage = dropPrivileges ? ClockLibraryImage(fakeTime) : -1;
  // A library preloaded among the settings comes after the clock library.
  std::string preload = dropPrivileges ? DescriptorPath(clockImage) : fakeTime;
  std::vector<std::string> settings;
  for (const std::string& setting : options.extraEnvironment) {
    if (setting.rfind("LD_PRELOAD=", 0) == 0) {
      preload += ":" + ReachableLibrary(setting.substr(std::strlen("LD_PRELOAD=")));
    } else {
      settings.push_back(setting);
    }
  }
  ProgramCommand command = CommandFor(dropPrivileges ? DescriptorPath(image) : std::string(HELLO_PROGRAM), preload);
  const bool emulated = command.words.size() > 1;
  std::vector<std::string> environment = {
      "TZ=UTC",
      "FAKETIME=" + options.clock,
      // The preload comes before the sanitizer runtime in sanitized builds.
      "ASAN_OPTIONS=verify_asan_link_order=0",
  };
  environment.insert(environment.end(), command.environment.begin(), command.environment.end());
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);
  // The program itself is started as "hello"; an emulator gets its own words.
  if (!emulated) command.words.front() = "hello";
  command.words.insert(command.words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> arguments;
  for (std::string& word : command.words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const std::string file = emulated ? command.words.front() : std::string(HELLO_PROGRAM);
  const std::string workDirectory = directory.string();

  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) Fail("pipe2");

  Running running;
  if (options.terminal == TerminalMode::Pseudo) {
    running.pid = forkpty(&running.terminal, nullptr, nullptr, nullptr);
  } else {
    running.pid = fork();
  }
  if (running.pid < 0) Fail("fork");

  if (running.pid == 0) {
    if (options.terminal == TerminalMode::None) {
      setsid();
      const int nothing = open("/dev/null", O_RDONLY);
      if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0) _exit(126);
    }
    if (dup2(outPipe[1], STDOUT_FILENO) < 0 || dup2(errPipe[1], STDERR_FILENO) < 0) _exit(126);
    // Entered before the user changes, so the directory's path need not be within
    // the user's reach; only the directory itself counts.
    if (chdir(workDirectory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Files of an earlier process of this number would make libfaketime fail.
    RemoveFakeTimeFilesOfThisProcess();
    if (!options.heldSignals.empty()) {
      sigset_t held;
      sigemptyset(&held);
      for (const int signal : options.heldSignals) sigaddset(&held, signal);
      if (sigprocmask(SIG_BLOCK, &held, nullptr) != 0) _exit(126);
      for (const int signal : options.heldSignals) raise(signal);  // pending across the exec
    }
    if (dropPrivileges) {
      if (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0) _exit(126);
      if (fcntl(clockImage, F_SETFD, 0) != 0 || (emulated && fcntl(image, F_SETFD, 0) != 0)) _exit(126);
    }
    if (dropPrivileges && !emulated) {
      fexecve(image, arguments.data(), environmentPointers.data());
    } else {
      execve(file.c_str(), arguments.data(), environmentPointers.data());
    }
    _exit(127);
  }
  NoteInRunLog("started", running.pid);

  close(outPipe[1]);
  close(errPipe[1]);
  running.out = outPipe[0];
  running.err = errPipe[0];
  return running;
}

RunResult FinishHello(Running& running, double seconds) {
  RunResult result;
  const double deadline = MonotonicSeconds() + seconds;
  bool killed = false;
  std::string screen;
  for (;;) {
    pollfd watched[3];
    std::string* sinks[3];
    int* owners[3];
    nfds_t count = 0;
    for (auto [descriptor, sink] : {std::pair{&running.out, &result.out}, std::pair{&running.err, &result.err},
                                    std::pair{&running.terminal, &screen}}) {
      if (*descriptor < 0) continue;
      watched[count] = pollfd{*descriptor, POLLIN, 0};
      sinks[count] = sink;
      owners[count] = descriptor;
      ++count;
    }
    if (count == 0) break;
    const double left = deadline - MonotonicSeconds();
    if (left <= 0) {
      if (!killed) kill(running.pid, SIGKILL);
      killed = true;
      for (nfds_t index = 0; index < count; ++index) CloseIfOpen(*owners[index]);
      break;
    }
    const int ready = poll(watched, count, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) Fail("poll");
    for (nfds_t index = 0; index < count && ready > 0; ++index) {
      if (watched[index].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(watched[index].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[index]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        CloseIfOpen(*owners[index]);  // end of file, or EIO once the terminal's last user is gone
      }
    }
  }
  const int status = WaitForChild(running.pid, deadline, killed);
  result.sharedMemoryLeft = RemoveFakeTimeFiles(running.pid);
  NoteInRunLog("cleaned", running.pid);
  running.pid = -1;
  if (WIFEXITED(status) && !killed) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  for (char c : screen) {
    if (c != '\r') result.screen.push_back(c);
  }
  return result;
}

RunResult RunHello(const fs::path& directory, const RunOptions& options) {
  Running running = StartHello(directory, options);
  return FinishHello(running);
}

std::string ReadFile(const fs::path& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) Fail("cannot read " + path.string());
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    contents.append(buffer, static_cast<size_t>(got));
  }
  close(file);
  return contents;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> DirectoryNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Record(const std::string& text) {
  if (text.size() > 80) throw std::invalid_argument("a record holds 80 bytes");
  return text + std::string(80 - text.size(), ' ');
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t index = 0; index < times; ++index) out += piece;
  return out;
}

}  // namespace e2e
