// Running the built hello-message in a directory, with given standard input,
// its output and exit status captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace message_tool_test {

struct ToolResult {
  int exitCode = -1;  // -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// `environment` (NAME=value) is added to the test's own.
ToolResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                   const std::string& input = "", const std::vector<std::string>& environment = {});

}  // namespace message_tool_test
