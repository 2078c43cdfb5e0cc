// The host program's entry: the process's environment handed to the backend,
// then the program's own entry, whose exit code main returns.
#include "greeting/main_sequence.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_process.h"

int main(int, char**, char** environment) {
  platform::UseEnvironment(environment);
  return platform::RunProgram(ProgramEntry);
}
