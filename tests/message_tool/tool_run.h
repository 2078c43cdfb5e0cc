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

ToolResult RunTool(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                   const std::string& input = "");

}  // namespace message_tool_test
