// The handlers of the numeric exception, the critical error, the keyboard and the
// two processor faults.
#include "frame/handlers.h"

#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/run_state.h"

// Turns interrupts into entries in gRun.error; a numeric error waits there until NumericCheck or
// ReportFatalError takes it. Coprocessor exceptions come through NonMaskableInterruptHandler,
// which classifies the failing opcode, while the software numeric unit calls
// NumericExceptionHandler directly. Interrupts that are not the program's own go on to the vectors
// in gSavedVectors, so TakeOverVectors must have filled them. The two processor faults record
// nothing for later but end the program through RaiseError.
SavedVectors gSavedVectors;

namespace {

constexpr uint8_t kCtrlBreakMakeCode = 0x46;
constexpr uint8_t kFlagRightShift = 0x01, kFlagLeftShift = 0x02, kFlagCtrl = 0x04, kFlagAlt = 0x08;
constexpr uint16_t kKeyboardDataPort = 0x60;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kInterruptControllerPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;

uint16_t ErrorForException(const NumericEnvironment& environment) {
  // For an invalid operation the kind of operation picks the error: 0 / 0 arrives as Division and
  // gives 11, an integer store out of range gives 6.
  if ((environment.statusWord & kStatusInvalidOperation) != 0) {
    switch (environment.operation) {
      case FailingOperation::IntegerStore: return kErrorOverflow;
      case FailingOperation::Division: return kErrorDivisionByZero;
      case FailingOperation::Other: return kErrorIllegalArgument;
    }
  }
  if ((environment.statusWord & kStatusZeroDivide) != 0) return kErrorDivisionByZero;
  // NumericExceptionHandler lets only three flags through, so overflow is the one left here.
  return kErrorOverflow;
}

}  // namespace

FailingOperation ClassifyOpcode(uint16_t opcode) {
  // The opcode holds the low three bits of the first byte above the ModR/M byte. DEh F9h arrives
  // as 06F9h: escape 6, register form, reg 7, so Division.
  const uint8_t escape = static_cast<uint8_t>((opcode >> 8) & 7);  // D8h + escape
  const uint8_t modrm = static_cast<uint8_t>(opcode & 0xFF);
  const bool memory = (modrm >> 6) != 3;
  const uint8_t reg = static_cast<uint8_t>((modrm >> 3) & 7);
  // FIST/FISTP m32 (DBh /2 /3) and m16 (DFh /2 /3).
  if (memory && (escape == 3 || escape == 7) && (reg == 2 || reg == 3)) return FailingOperation::IntegerStore;
  // FDIV/FDIVR in every form: D8h, DCh, and FIDIV/FIDIVR DAh, DEh (DEh register
  // forms are FDIVP/FDIVRP).
  if ((escape == 0 || escape == 2 || escape == 4 || escape == 6) && (reg == 6 || reg == 7)) {
    // This leaves out only DAh with a register operand, which is no division.
    if (memory || escape == 0 || escape == 4 || escape == 6) return FailingOperation::Division;
  }
  return FailingOperation::Other;
}

void NumericExceptionHandler(const NumericEnvironment& environment) {
  constexpr uint16_t kErrorFlags = kStatusInvalidOperation | kStatusZeroDivide | kStatusOverflow;
  if ((environment.statusWord & kErrorFlags) == 0) return;
  if (gRun.error.pendingNumericError == 0) gRun.error.pendingNumericError = ErrorForException(environment);
  // Clears the coprocessor's exception flags too; left set, they could raise the same exception
  // again.
  ResetNumericUnit();
}

void NonMaskableInterruptHandler() {
  constexpr uint16_t kErrorFlags = kStatusInvalidOperation | kStatusZeroDivide | kStatusOverflow;
  const platform::CoprocessorEnvironment stored = platform::StoreCoprocessorEnvironment();
  if ((stored.statusWord & kErrorFlags) == 0) {
    platform::ChainInterrupt(gSavedVectors.nonMaskable);
    return;
  }
  NumericEnvironment environment;
  environment.controlWord = stored.controlWord;
  environment.statusWord = stored.statusWord;
  environment.operation = ClassifyOpcode(stored.opcode);
  NumericExceptionHandler(environment);
}

uint8_t CriticalErrorHandler(uint16_t errorCode) {
  gRun.error.criticalErrorCode = static_cast<uint8_t>(errorCode & 0x0F);
  // Code 0 is a valid critical error (write-protected disk), so a flag of its own has to tell it
  // from no error.
  gRun.error.criticalErrorRecorded = true;
  return 0;  // ignore: no prompt, no retry
}

void KeyboardHandler() {
  const uint8_t scanCode = platform::ReadPort(kKeyboardDataPort);
  const uint8_t flags = platform::BiosKeyboardFlags();
  const bool ctrlOnly = (flags & kFlagCtrl) != 0 && (flags & (kFlagRightShift | kFlagLeftShift | kFlagAlt)) == 0;
  // The chained handler acknowledges the key itself, so this path must not touch the ports below.
  if (scanCode != kCtrlBreakMakeCode || !ctrlOnly) {
    platform::ChainInterrupt(gSavedVectors.keyboard);
    return;
  }
  gRun.error.breakRequest = 1;
  // Pulsing bit 7 acknowledges the key, and the other bits go back as read because they control
  // the speaker among other things: 30h is written as B0h, then 30h. Without the end of interrupt
  // after it, the controller would hold back further keyboard interrupts.
  const uint8_t control = platform::ReadPort(kSystemControlPort);
  platform::WritePort(kSystemControlPort, static_cast<uint8_t>(control | 0x80));
  platform::WritePort(kSystemControlPort, static_cast<uint8_t>(control & 0x7F));
  platform::WritePort(kInterruptControllerPort, kEndOfInterrupt);
}

void DivideFaultHandler() { RaiseError(kErrorDivisionByZero); }

void OverflowTrapHandler() { RaiseError(kErrorOverflow); }
