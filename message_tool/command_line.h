// The command line of hello-message: its words (after the program's name, as
// UTF-8) to a command run, its help and version, and its messages.
#pragma once

#include <string>
#include <vector>

namespace message_tool {

// Runs the command line and answers the exit status: 0, 1 when a command
// fails, 2 for a usage error.
int RunCommandLine(const std::vector<std::string>& words);

}  // namespace message_tool
