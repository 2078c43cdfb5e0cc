// The host program's entry: "--help" or "--version" alone answered on standard
// output, touching no file; otherwise the process's environment handed to the
// backend, then the program's own entry, whose exit code main returns.
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "greeting/main_sequence.h"
#include "platform/common/program_help.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_process.h"
#include "platform/host/system_calls.h"

namespace {

constexpr char kManualLine[] = "Manual: man hello" HELLO_LINE_END;

// Writes a zero-ended text whole to standard output; false when it cannot.
bool WriteStandardOutput(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t put = platform::System().write(STDOUT_FILENO, text, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text += put;
    left -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv, char** environment) {
  if (argc == 2) {
    if (const char* answer = platform::ProgramAnswer(argv[1], strlen(argv[1]))) {
      const bool written =
          WriteStandardOutput(answer) && (answer != platform::kProgramHelp || WriteStandardOutput(kManualLine));
      return written ? 0 : 1;
    }
  }
  platform::UseEnvironment(environment);
  return platform::RunProgram(ProgramEntry);
}
