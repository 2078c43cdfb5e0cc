// The entry of hello-message on a POSIX system: its arguments are bytes,
// taken as they are.
#include <string>
#include <vector>

#include "message_tool/command_line.h"

int main(int argc, char** argv) {
  return message_tool::RunCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
