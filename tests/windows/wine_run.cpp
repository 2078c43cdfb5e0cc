#include "tests/windows/wine_run.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace wine {
namespace {

constexpr uid_t kUnprivilegedId = e2e::kUnprivilegedId;
constexpr double kRunSeconds = 30.0;
constexpr double kBootSeconds = 120.0;

bool RunningAsRoot() { return geteuid() == 0; }

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::string(strerror(errno)));
}

// One user's wine: its home and prefix, below the suite's folder.
struct WineUser {
  uid_t id = 0;
  fs::path home;
  fs::path prefix;
};

struct Suite {
  Programs originals;
  Programs copies;  // where every user of the suite can reach them
  fs::path work;
  WineUser self;
  WineUser unprivileged;  // the same as `self` unless the suite runs as root
  int directories = 0;
};
Suite* gSuite = nullptr;

Suite& Current() {
  if (gSuite == nullptr) throw std::logic_error("the wine suite is not set up");
  return *gSuite;
}

// Whether every user may pass through `path` and all above it.
bool SearchableByAll(const fs::path& path) {
  for (fs::path at = fs::absolute(path);; at = at.parent_path()) {
    struct stat status {};
    if (stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (at == at.parent_path()) return true;
  }
}

fs::path TemporaryBase() {
  const char* base = getenv("TMPDIR");
  if (base != nullptr && *base != 0 && (!RunningAsRoot() || SearchableByAll(base))) return base;
  return "/tmp";
}

void GiveTo(const fs::path& path, uid_t id) {
  if (!RunningAsRoot() || id == 0) return;
  if (lchown(path.c_str(), id, id) != 0) Fail("lchown " + path.string());
  if (!fs::is_directory(path) || fs::is_symlink(path)) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (lchown(entry.path().c_str(), id, id) != 0) Fail("lchown " + entry.path().string());
  }
}

WineUser MakeUser(const fs::path& work, const std::string& name, uid_t id) {
  WineUser user;
  user.id = id;
  user.home = work / name / "home";
  user.prefix = work / name / "prefix";
  fs::create_directories(user.home);
  fs::create_directories(user.prefix);  // wineserver starts only in a folder that exists; wineboot fills it
  GiveTo(work / name, id);
  return user;
}

std::vector<std::string> WineEnvironment(const WineUser& user) {
  return {"PATH=/usr/bin:/bin",
          "HOME=" + user.home.string(),
          "WINEPREFIX=" + user.prefix.string(),
          "WINEDEBUG=-all",
          "TZ=UTC",
          "NO_FAKE_STAT=1"};
}

enum class Output { Captured, Discarded };

// The `faketime` wrapper names its shared clock after its own process ID and
// will not start when files of that name exist. Files of this process's ID can
// only be left over from a process long gone (one that ended without removing
// them), so they go before the wrapper starts here.
void RemoveLeftClockFiles() {
  const std::string id = std::to_string(getpid());
  for (const std::string& name : {"/dev/shm/faketime_shm_" + id, "/dev/shm/sem.faketime_sem_" + id}) {
    unlink(name.c_str());
  }
}

// Starts `command` in `directory` as `user` (when the suite runs as root). Its
// standard input is a pipe that holds `input` (small enough for the pipe to
// take whole), or /dev/null when there is none; with `heldInput` it is a pipe
// whose writing end stays open and is handed back there. Standard output and
// error are pipes, with the console's pseudo-terminal in place of one of them,
// or all go to /dev/null.
e2e::Running Start(const fs::path& directory, const std::vector<std::string>& command,
                   const std::vector<std::string>& environment, uid_t user, Console console, Output output,
                   const std::string& input = "", int* heldInput = nullptr) {
  std::vector<std::string> argumentsText = command;
  std::vector<char*> arguments;
  for (std::string& argument : argumentsText) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  std::vector<std::string> environmentText = environment;
  std::vector<char*> environmentPointers;
  for (std::string& entry : environmentText) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);
  const std::string workDirectory = directory.string();
  const bool dropPrivileges = RunningAsRoot() && user != 0;

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  int inPipe[2] = {-1, -1};
  int master = -1;
  int slave = -1;
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) Fail("pipe2");
  const bool inputPipe = !input.empty() || heldInput != nullptr;
  if (inputPipe && pipe2(inPipe, O_CLOEXEC) != 0) Fail("pipe2");
  if (console != Console::None && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) Fail("openpty");

  e2e::Running running;
  running.pid = fork();
  if (running.pid < 0) Fail("fork");
  if (running.pid == 0) {
    setsid();
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing < 0 || dup2(inputPipe ? inPipe[0] : nothing, STDIN_FILENO) < 0) _exit(126);
    int outTarget = outPipe[1];
    int errTarget = errPipe[1];
    if (output == Output::Discarded) outTarget = errTarget = nothing;
    if (console == Console::OnStandardOutput) outTarget = slave;
    if (console == Console::OnStandardError) errTarget = slave;
    if (dup2(outTarget, STDOUT_FILENO) < 0 || dup2(errTarget, STDERR_FILENO) < 0) _exit(126);
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    if (chdir(workDirectory.c_str()) != 0) _exit(126);
    RemoveLeftClockFiles();
    if (dropPrivileges) {
      if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(126);
    }
    execvpe(arguments[0], arguments.data(), environmentPointers.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (slave >= 0) close(slave);
  if (inputPipe) {
    close(inPipe[0]);
    const bool written = write(inPipe[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    if (heldInput != nullptr) {
      *heldInput = inPipe[1];
    } else {
      close(inPipe[1]);
    }
    if (!written) Fail("write to standard input");
  }
  running.out = outPipe[0];
  running.err = errPipe[0];
  if (console == Console::OnStandardOutput) {
    close(running.out);
    running.out = -1;
  }
  if (console == Console::OnStandardError) {
    close(running.err);
    running.err = -1;
  }
  running.terminal = master;
  if (output == Output::Discarded) {
    close(running.out);
    close(running.err);
    running.out = running.err = -1;
  }
  return running;
}

std::vector<WineUser> Users(const Suite& suite) {
  std::vector<WineUser> users = {suite.self};
  if (suite.unprivileged.id != suite.self.id) users.push_back(suite.unprivileged);
  return users;
}

// Runs one of wine's own commands (wineserver, wineboot) for every user of the
// suite side by side, to their ends; its output goes to /dev/null, since a
// server would keep a pipe open for as long as it lives.
void RunWineCommand(const Suite& suite, const std::vector<std::string>& command, double seconds) {
  std::vector<e2e::Running> runs;
  for (const WineUser& user : Users(suite)) {
    runs.push_back(Start(user.home, command, WineEnvironment(user), user.id, Console::None, Output::Discarded));
  }
  std::string failures;
  for (e2e::Running& running : runs) {
    const e2e::RunResult result = e2e::FinishHello(running, seconds);
    if (result.exitCode != 0) failures += " " + std::to_string(result.exitCode);
  }
  if (!failures.empty()) throw std::runtime_error(command[0] + " " + command[1] + " ended with" + failures);
}

fs::path CopyProgram(const fs::path& original, const fs::path& folder) {
  const fs::path copy = folder / original.filename();
  fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy;
}

const fs::path& ProgramFile(const Programs& programs, Windows program) {
  switch (program) {
    case Windows::BreakProbe: return programs.breakProbe;
    case Windows::Tool: return programs.messageTool;
    case Windows::FileHolder: return programs.fileHolder;
    case Windows::Hello: break;
  }
  return programs.helloExe;
}

StartedWindows StartProgram(const fs::path& directory, const WindowsRun& run, bool holdInput) {
  Suite& suite = Current();
  const WineUser& user = run.unprivileged ? suite.unprivileged : suite.self;
  GiveTo(directory, user.id);
  std::vector<std::string> environment = WineEnvironment(user);
  environment.insert(environment.end(), run.settings.begin(), run.settings.end());
  std::vector<std::string> command = {"faketime", "-f", run.clock, "wine",
                                      run.command.empty() ? ProgramFile(suite.copies, run.program).string()
                                                          : run.command};
  command.insert(command.end(), run.arguments.begin(), run.arguments.end());
  StartedWindows started;
  started.running = Start(directory, command, environment, user.id, run.console, Output::Captured,
                          holdInput ? "" : run.input, holdInput ? &started.input : nullptr);
  return started;
}

}  // namespace

WineSuite::WineSuite(Programs programs) {
  static Suite suite;
  suite.originals = std::move(programs);
  gSuite = &suite;
}

void WineSuite::SetUp() {
  try {
    Prepare();
  } catch (...) {
    TearDown();  // whatever was started or made so far goes again
    throw;
  }
}

void WineSuite::Prepare() {
  Suite& suite = Current();
  std::string pattern = (TemporaryBase() / "hello-wine-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  suite.work = pattern;
  fs::permissions(suite.work, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path programs = suite.work / "programs";
  fs::create_directory(programs);
  fs::permissions(programs, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  suite.copies.helloExe = CopyProgram(suite.originals.helloExe, programs);
  suite.copies.breakProbe = CopyProgram(suite.originals.breakProbe, programs);
  suite.copies.messageTool = CopyProgram(suite.originals.messageTool, programs);
  suite.copies.fileHolder = CopyProgram(suite.originals.fileHolder, programs);
  suite.copies.linuxHello = CopyProgram(suite.originals.linuxHello, programs);
  suite.copies.faultLibrary = CopyProgram(suite.originals.faultLibrary, programs);
  fs::create_directory(suite.work / "cases");
  fs::permissions(suite.work / "cases", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);

  suite.self = MakeUser(suite.work, "self", geteuid());
  suite.unprivileged = RunningAsRoot() ? MakeUser(suite.work, "unprivileged", kUnprivilegedId) : suite.self;
  // One persistent server per user, started outside the frozen clock (a server
  // started under it stalls), then the prefix made: wine's own background
  // programs start now, with no terminal of a case to hold on to.
  RunWineCommand(suite, {"wineserver", "-p"}, kBootSeconds);
  RunWineCommand(suite, {"wineboot", "-i"}, kBootSeconds);
}

void WineSuite::TearDown() {
  Suite& suite = Current();
  if (suite.work.empty()) return;
  for (const char* step : {"-k", "-w"}) {  // stop the servers, then wait until they are gone
    try {
      RunWineCommand(suite, {"wineserver", step}, kRunSeconds);
    } catch (const std::exception&) {
      // No server left to stop.
    }
  }
  std::error_code ignored;
  for (fs::recursive_directory_iterator it(suite.work, ignored), end; !ignored && it != end; it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
  }
  fs::remove_all(suite.work, ignored);
  suite.work.clear();
}

fs::path WineSuite::NewDirectory(bool unprivileged) {
  Suite& suite = Current();
  const fs::path directory = suite.work / "cases" / std::to_string(++suite.directories);
  fs::create_directory(directory);
  GiveTo(directory, unprivileged ? suite.unprivileged.id : suite.self.id);
  return directory;
}

e2e::RunResult WineSuite::RunWindows(const fs::path& directory, const WindowsRun& run) {
  StartedWindows started = StartProgram(directory, run, false);
  return e2e::FinishHello(started.running, kRunSeconds);
}

StartedWindows WineSuite::StartWindows(const fs::path& directory, const WindowsRun& run) {
  return StartProgram(directory, run, true);
}

e2e::RunResult WineSuite::FinishWindows(StartedWindows& started) {
  if (started.input >= 0) close(started.input);
  started.input = -1;
  return e2e::FinishHello(started.running, kRunSeconds);
}

bool WineSuite::AwaitOutput(StartedWindows& started, const std::string& text, double seconds) {
  const double deadline = e2e::MonotonicSeconds() + seconds;
  std::string seen;
  while (seen.find(text) == std::string::npos) {
    const double left = deadline - e2e::MonotonicSeconds();
    if (started.running.out < 0 || left <= 0) return false;
    pollfd watched{started.running.out, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno != EINTR) Fail("poll");
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t got = read(started.running.out, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR)) return false;  // ended without saying it
    if (got > 0) seen.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

e2e::RunResult WineSuite::RunLinux(const fs::path& directory, const std::string& clock,
                                   const std::vector<std::string>& settings) {
  Suite& suite = Current();
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TZ=UTC"};
  environment.insert(environment.end(), settings.begin(), settings.end());
  e2e::Running running = Start(directory, {"faketime", "-f", clock, suite.copies.linuxHello.string()}, environment,
                               suite.self.id, Console::None, Output::Captured);
  return e2e::FinishHello(running, kRunSeconds);
}

const Programs& WineSuite::Originals() { return Current().originals; }
const Programs& WineSuite::Copies() { return Current().copies; }

std::vector<std::string> ShownLines(const std::string& screen) {
  std::string text;
  for (size_t at = 0; at < screen.size(); ++at) {
    if (screen[at] == '\x1b' && at + 1 < screen.size() && screen[at + 1] == '[') {
      at += 2;
      while (at < screen.size() && (screen[at] < 0x40 || screen[at] > 0x7E)) ++at;  // to the final byte
      continue;
    }
    if (screen[at] != '\r') text.push_back(screen[at]);
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace wine
