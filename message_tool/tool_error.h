// The one way a command of hello-message fails: a message that names what is
// wrong and where. The command writes nothing further; main shows the message
// and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace message_tool {

class ToolError : public std::runtime_error {
 public:
  explicit ToolError(const std::string& what) : std::runtime_error(what) {}
};

// "NAME: the system's message for errno", for a file that cannot be used.
[[noreturn]] void FailWithSystemMessage(const std::string& name);

}  // namespace message_tool
