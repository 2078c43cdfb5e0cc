#include "tests/message_tool/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#ifndef HELLO_MESSAGE_PROGRAM
#error "HELLO_MESSAGE_PROGRAM must name the built tool"
#endif

namespace message_tool_test {
namespace fs = std::filesystem;

namespace {

// More than any test's tool writes (odds --all of 400,000 records: 6.5 MB).
constexpr rlim_t kLargestFileBytes = rlim_t{256} << 20;

// The tool as a file the unprivileged user may run, made once per process.
int ToolImage() {
  static const int image = e2e::MemoryImage(HELLO_MESSAGE_PROGRAM);
  return image;
}

// Standard input or output as `setup` asks: the captured file, none,
// /dev/full or the current folder.
// A stream to close is closed by CloseStream once all are set up, so that no
// other descriptor takes its number.
bool SetUpStream(Stream stream, int descriptor, const fs::path& captured, int flags) {
  if (stream == Stream::Closed) return true;
  const int file = stream == Stream::Folder
                       ? open(".", O_RDONLY)
                       : open(stream == Stream::Full ? "/dev/full" : captured.c_str(), flags, 0600);
  if (file < 0 || dup2(file, descriptor) < 0) return false;
  return file == descriptor || close(file) == 0;
}

bool CloseStream(Stream stream, int descriptor) { return stream != Stream::Closed || close(descriptor) == 0; }

}  // namespace

StartedTool StartTool(const fs::path& directory, const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& environment, const ToolSetup& setup) {
  // Standard input and both outputs go through files, so no pipe can fill up.
  StartedTool run;
  run.streams = std::make_unique<e2e::TempDirectory>();
  const fs::path in = *run.streams / "in";
  const fs::path out = *run.streams / "out";
  const fs::path err = *run.streams / "err";
  e2e::WriteFile(in, input);

  // A library to preload goes to the tool, through the emulator where there is one.
  std::string preload;
  std::vector<std::string> settings;
  for (const std::string& setting : environment) {
    if (setting.rfind("LD_PRELOAD=", 0) == 0) {
      preload = setting.substr(std::string("LD_PRELOAD=").size());
    } else {
      settings.push_back(setting);
    }
  }
  // A setting of the run's own stands in for the test's of that name.
  const auto overridden = [&settings](const char* entry) {
    for (const std::string& setting : settings) {
      const size_t name = setting.find('=') + 1;
      if (strncmp(entry, setting.c_str(), name) == 0) return true;
    }
    return false;
  };
  const bool dropPrivileges = setup.unprivileged && geteuid() == 0;
  // The test's own temporary folder may be one that only its user may enter:
  // the unprivileged user's temporary files go to /tmp, unless the run says.
  if (dropPrivileges && !overridden("TMPDIR=")) settings.push_back("TMPDIR=/tmp");
  if (dropPrivileges && !setup.keepOwners) e2e::HandOver(directory);
  const int image = dropPrivileges ? ToolImage() : -1;
  const std::string program = dropPrivileges ? "/proc/self/fd/" + std::to_string(image) : HELLO_MESSAGE_PROGRAM;
  e2e::ProgramCommand command = e2e::CommandFor(program, preload);
  std::vector<std::string>& words = command.words;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  settings.insert(settings.end(), command.environment.begin(), command.environment.end());
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!overridden(*entry)) envp.push_back(*entry);
  }
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errFile < 0 || dup2(errFile, 2) < 0) _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(126);
    // A run's files are bounded: a tool that writes without end is ended
    // (SIGXFSZ) instead of filling the disk.
    const rlim_t largest = setup.fileSizeLimit >= 0 ? static_cast<rlim_t>(setup.fileSizeLimit) : kLargestFileBytes;
    const rlimit fileSize{largest, largest};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(126);
    if (setup.memoryBytes >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.memoryBytes), static_cast<rlim_t>(setup.memoryBytes)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (setup.openFiles >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.openFiles), static_cast<rlim_t>(setup.openFiles)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    if (!SetUpStream(setup.input, 0, in, O_RDONLY)) _exit(126);
    if (!SetUpStream(setup.output, 1, out, O_WRONLY | O_CREAT | O_TRUNC)) _exit(126);
    if (!CloseStream(setup.input, 0) || !CloseStream(setup.output, 1)) _exit(126);
    if (dropPrivileges) {
      if (setgroups(0, nullptr) != 0 || setgid(e2e::kUnprivilegedId) != 0 || setuid(e2e::kUnprivilegedId) != 0) {
        _exit(126);
      }
      if (fcntl(image, F_SETFD, 0) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  run.pid = child;
  return run;
}

StartedTool::~StartedTool() {
  if (pid > 0) e2e::EndChild(pid);
}

ToolResult FinishTool(StartedTool& run, double seconds) {
  bool killed = false;
  const int status = e2e::WaitForChild(run.pid, e2e::MonotonicSeconds() + seconds, killed);
  run.pid = -1;
  ToolResult result;
  if (WIFEXITED(status) && !killed) result.exitCode = WEXITSTATUS(status);
  // A run ended before its child had opened its outputs has none.
  const auto output = [&run](const char* name) {
    return fs::exists(*run.streams / name) ? e2e::ReadFile(*run.streams / name) : std::string();
  };
  result.out = output("out");
  result.err = output("err");
  run.streams.reset();
  return result;
}

}  // namespace message_tool_test
