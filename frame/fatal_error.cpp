// RaiseError, the numeric check and ReportFatalError with its five-piece message.
#include "frame/fatal_error.h"

#include "frame/console_writer.h"
#include "frame/end_program.h"
#include "frame/number_form.h"
#include "frame/numeric_unit.h"
#include "frame/run_state.h"
#include "platform/platform.h"

void SetPlace(uint32_t place) { gRun.placeInProgress = place; }

void RaiseError(uint16_t number) {
  gRun.error.currentError = number;
  ReportFatalError(gRun.placeInProgress);
}

void NumericCheck(uint32_t place) {
  WaitForNumericUnit();
  if (gRun.error.pendingNumericError != 0) ReportFatalError(place);
}

void ReportFatalError(uint32_t place) {
  ResetNumericUnit();
  // A pending numeric error wins over the operation's own error. The handler
  // records only into a clear word, so a numeric exception arriving while it is
  // taken (read, then cleared) is either reported or dropped, never mixed with
  // it; plain volatile accesses do, on every target, without an atomic helper.
  uint16_t number = gRun.error.pendingNumericError;
  gRun.error.pendingNumericError = 0;
  if (number == 0) number = gRun.error.currentError;
  gRun.error.currentError = 0;

  char form[kNumberFormBytes];
  ConsoleUseMessageAttribute();
  ConsoleLineEnd();
  ConsoleWrite("Error", 5);
  ConsoleWrite(form, FormatNumber(number, form));
  ConsoleWrite(" at pgm-ctr:", 12);
  ConsoleWrite(form, FormatNumber(place, form));

  gRun.exitCode = number > 255 ? 255 : number;
  // The note of a run that failed is not kept where a backend can still give
  // it up (DOS has written it in place).
  platform::DiscardFilesBeingMade();
  EndProgram();
}
