// The interrupt handlers that StartUp installs, as the backends call them.
//
// On the host and on the simulated PC the backend calls these functions when the
// interrupt arrives; the real-mode DOS backend has its own handlers in assembly
// that do the same work on the same words of the error state. Each handler only
// sets one word or byte of the error state.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"
#include "platform/platform.h"

// The vectors that StartUp found before it took them over.
struct SavedVectors {
  platform::FarPointer divideFault;
  platform::FarPointer nonMaskable;
  platform::FarPointer overflowTrap;
  platform::FarPointer keyboard;
  platform::FarPointer criticalError;
  platform::FarPointer timer;
};
extern SavedVectors gSavedVectors;

// Records the pending numeric error that `environment` describes (the first stays).
void NumericExceptionHandler(const NumericEnvironment& environment);
// Interrupt 2: a coprocessor exception, or a non-numeric NMI that is passed on.
void NonMaskableInterruptHandler();
// Interrupt 24h: records the low four bits of the code; answers 0, ignore.
uint8_t CriticalErrorHandler(uint16_t errorCode);
// Interrupt 9: Ctrl+Break becomes the break request; every other key is passed on.
void KeyboardHandler();
// Interrupts 0 and 4 raise errors 11 and 6.
[[noreturn]] void DivideFaultHandler();
[[noreturn]] void OverflowTrapHandler();

// Which operation an 11-bit coprocessor opcode names, for the error it gets.
FailingOperation ClassifyOpcode(uint16_t opcode);
