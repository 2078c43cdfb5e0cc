// EndProgram: the program's only way out.
//
// In this order: speaker off, timer vector and rate put back; every channel
// closed (failures not reported); palette, cursor position and shape, video mode
// put back; every vector taken over put back; the process ended with the run's
// exit code (0 after a normal run, the error number after a fatal error).
#pragma once

#include <stdint.h>

// The step that closes every open channel. The channels hand it over as they
// open one, so the frame knows nothing of them; until then there is nothing to
// close and the step does nothing.
using ClosingStep = void (*)();
void TakeClosingStep(ClosingStep step);

[[noreturn]] void EndProgram();

// Ends the process: DOS function 4Ch with the exit code, or under DOS 1.x,
// which has neither that function nor exit codes, INT 20h.
[[noreturn]] void EndProcessWithCode(uint8_t exitCode);
