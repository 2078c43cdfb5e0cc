// The run state: everything that lives for the whole run, set once by BeginRun.
//
// The words of the error state are shared with the interrupt handlers; each
// handler writes one of them and nothing is locked.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"
#include "frame/text.h"

struct ErrorState {
  uint16_t currentError = 0;
  volatile uint16_t pendingNumericError = 0;  // 5, 6 or 11; the first recorded stays
  volatile uint8_t criticalErrorCode = 0;     // 0 to 15
  volatile bool criticalErrorRecorded = false;
  volatile uint8_t breakRequest = 0;
};

// The program's variables (the main sequence's record count, message record and
// clock number).
struct ProgramVariables {
  Single recordCount;
  Text messageRecord;
  Single clockNumber;
};

constexpr uint32_t kInitialRandomState = 0xFFFFFFFFu;

struct RunState {
  uint16_t exitCode = 0;
  ErrorState error;
  uint32_t placeInProgress = 0;
  ProgramVariables variables;
  uint32_t randomState = kInitialRandomState;
};

extern RunState gRun;
