// The host program's run as a process: main hands the program's entry to
// RunProgram, and the program's way out (EndProcess) comes back to it, so that
// main returns the exit code and the process ends as any C program ends.
#pragma once

#include <stdint.h>

namespace platform {
// Runs `entry`, which ends through EndProcess, and answers its exit code.
uint8_t RunProgram(void (*entry)());
}  // namespace platform
