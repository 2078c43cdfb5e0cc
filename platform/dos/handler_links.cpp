// What ties the assembly handlers to the core: the near addresses of the words
// of the run state and of the saved vectors that the handlers use, the
// handlers' addresses for the vector table, and ChainInterrupt.
#include "frame/handlers.h"
#include "frame/run_state.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

extern "C" {
// The handlers of handlers.S.
void DosCriticalErrorHandler();
void DosKeyboardHandler();
void DosNonMaskableHandler();
void DosDivideFaultHandler();
void DosOverflowTrapHandler();

// Read by handlers.S through CS; each is a near pointer in its low word.
extern volatile uint8_t* const kDosCriticalErrorCode;
extern volatile bool* const kDosCriticalErrorRecorded;
extern volatile uint8_t* const kDosBreakRequest;
extern volatile uint16_t* const kDosPendingNumericError;
extern platform::FarPointer* const kDosSavedKeyboard;
extern platform::FarPointer* const kDosSavedNonMaskable;

volatile uint8_t* const kDosCriticalErrorCode = &gRun.error.criticalErrorCode;
volatile bool* const kDosCriticalErrorRecorded = &gRun.error.criticalErrorRecorded;
volatile uint8_t* const kDosBreakRequest = &gRun.error.breakRequest;
volatile uint16_t* const kDosPendingNumericError = &gRun.error.pendingNumericError;
platform::FarPointer* const kDosSavedKeyboard = &gSavedVectors.keyboard;
platform::FarPointer* const kDosSavedNonMaskable = &gSavedVectors.nonMaskable;
}

namespace platform {

FarPointer HandlerAddress(Vector vector) {
  void (*handler)() = nullptr;
  switch (vector) {
    case Vector::DivideFault: handler = DosDivideFaultHandler; break;
    case Vector::NonMaskable: handler = DosNonMaskableHandler; break;
    case Vector::OverflowTrap: handler = DosOverflowTrapHandler; break;
    case Vector::Keyboard: handler = DosKeyboardHandler; break;
    case Vector::CriticalError: handler = DosCriticalErrorHandler; break;
    case Vector::Timer: return DosGetVector(static_cast<uint8_t>(Vector::Timer));  // the program keeps the BIOS's
  }
  return FarPointer{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), dos::CodeSegment()};
}

// The handlers of handlers.S pass interrupts on themselves, with a far jump to the
// saved vector; from C++ there is nothing left to do.
void ChainInterrupt(FarPointer previous) { (void)previous; }

}  // namespace platform
