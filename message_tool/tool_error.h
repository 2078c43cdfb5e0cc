// The two ways a command of hello-message fails: a message that names what is
// wrong and where. The command writes nothing further; the command line shows
// the message and exits with status 1, or with status 2 for a usage error (a
// command line or an argument the tool does not understand).
#pragma once

#include <stdexcept>
#include <string>

namespace message_tool {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& what) : std::runtime_error(what) {}
};

class UsageError : public ToolError {
 public:
  explicit UsageError(const std::string& what) : ToolError(what) {}
};

// "NAME: the system's message for errno", for a file that cannot be used.
[[noreturn]] void FailWithSystemMessage(const std::string& name);

}  // namespace message_tool
