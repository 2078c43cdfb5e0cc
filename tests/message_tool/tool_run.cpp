#include "tests/message_tool/tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#ifndef HELLO_MESSAGE_PROGRAM
#error "HELLO_MESSAGE_PROGRAM must name the built tool"
#endif

namespace message_tool_test {
namespace fs = std::filesystem;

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
  e2e::ProgramCommand command = e2e::CommandFor(HELLO_MESSAGE_PROGRAM, preload);
  const bool emulated = command.words.size() > 1;
  // As the unprivileged user, the tool runs from a copy in memory: the build
  // may lie where that user cannot reach. An emulator opens the copy by its
  // descriptor's path. The tool's streams are opened first.
  const bool dropPrivileges = setup.unprivileged && geteuid() == 0;
  const int image = dropPrivileges ? e2e::MemoryImage(HELLO_MESSAGE_PROGRAM) : -1;
  if (dropPrivileges && emulated) command.words.back() = "/proc/self/fd/" + std::to_string(image);
  std::vector<std::string>& words = command.words;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  settings.insert(settings.end(), command.environment.begin(), command.environment.end());
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int inFile = open(in.c_str(), O_RDONLY);
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFile < 0 || outFile < 0 || errFile < 0) _exit(126);
    if (dup2(inFile, 0) < 0 || dup2(outFile, 1) < 0 || dup2(errFile, 2) < 0) _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (setup.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.fileSizeLimit), static_cast<rlim_t>(setup.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (dropPrivileges) {
      if (setgroups(0, nullptr) != 0 || setgid(e2e::kUnprivilegedId) != 0 || setuid(e2e::kUnprivilegedId) != 0) {
        _exit(126);
      }
      if (!emulated) {
        fexecve(image, argv.data(), envp.data());
        _exit(127);
      }
      if (fcntl(image, F_SETFD, 0) != 0) _exit(126);  // kept open for the emulator
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (image >= 0) close(image);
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
