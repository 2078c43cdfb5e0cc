// Running the built hello-message in a directory, with given standard input,
// its output and exit status captured.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace message_tool_test {

struct ToolResult {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// How a run's standard streams and user are set up beyond the usual (input
// from a file of the given bytes, outputs captured, the test's own user).
// Full: /dev/full, where every write fails; Folder: the run's folder, read as a file.
enum class Stream { Captured, Closed, Full, Folder };
struct ToolSetup {
  Stream input = Stream::Captured;
  Stream output = Stream::Captured;
  // As the unprivileged user when the suite runs as root, so that file modes
  // count: the folder handed to it first, unless the owners the test set are
  // to stay as they are.
  bool unprivileged = false;
  bool keepOwners = false;
  long fileSizeLimit = -1;  // the largest file it may write (RLIMIT_FSIZE); -1: the runs' own bound
  long openFiles = -1;      // the most descriptors it may hold (RLIMIT_NOFILE); -1: as the test's own
  long memoryBytes = -1;    // the most address space it may take (RLIMIT_AS); -1: as the test's own
};

// A run of the tool that has started and has not yet been waited for. Runs
// that overlap are started one after another from this one thread: a test
// process that forks while another of its threads runs may start a child
// holding a lock that thread held (the allocator's, or an emulator's).
struct StartedTool {
  StartedTool() = default;
  StartedTool(StartedTool&& other) noexcept : pid(other.pid), streams(std::move(other.streams)) { other.pid = -1; }
  StartedTool& operator=(StartedTool&&) = delete;
  ~StartedTool();  // a run never waited for (its test ended early) is killed

  pid_t pid = -1;
  std::unique_ptr<e2e::TempDirectory> streams;  // its standard input and outputs
};

// `environment` (NAME=value) is added to the test's own.
StartedTool StartTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                      const std::string& input = "", const std::vector<std::string>& environment = {},
                      const ToolSetup& setup = {});

// Waits for the run to end; one still running after `seconds` is killed, so a
// tool that hangs fails its test instead of holding up the suite.
ToolResult FinishTool(StartedTool& run, double seconds = 120.0);

inline ToolResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                          const std::string& input = "", const std::vector<std::string>& environment = {},
                          const ToolSetup& setup = {}) {
  StartedTool run = StartTool(directory, arguments, input, environment, setup);
  return FinishTool(run);
}

}  // namespace message_tool_test
