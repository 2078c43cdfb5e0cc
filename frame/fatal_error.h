// Fatal errors: the one way an operation fails.
//
// The contract, stated once: RaiseError records the number as the current error
// and goes on to ReportFatalError for the place of the call in progress;
// ReportFatalError writes "Error <n> at pgm-ctr: <place>" on the display and ends
// the program through EndProgram, which closes every channel, puts the machine
// back and ends the process with the error number as exit code. None of them
// returns; a step that calls one of them stops there.
#pragma once

#include <stdint.h>

// The place of the call that the main sequence is making; RaiseError reports it.
void SetPlace(uint32_t place);

[[noreturn]] void RaiseError(uint16_t number);
[[noreturn]] void ReportFatalError(uint32_t place);

// The numeric check: returns when no numeric error is pending, otherwise reports
// the pending error at `place`.
void NumericCheck(uint32_t place);
