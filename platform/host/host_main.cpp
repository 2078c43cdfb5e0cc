// The host program's entry: the process's environment handed to the backend,
// then the hand-over to the program's own entry.
#include "greeting/main_sequence.h"
#include "platform/host/host_environment.h"

int main(int, char**, char** environment) {
  platform::UseEnvironment(environment);
  ProgramEntry();
}
