// The day-period greeting: the greeting table and WriteGreetings.
//
// The four rows are tested in order, night, morning, day, evening, each with two
// strict comparisons of the clock number against integer bounds (night: 300 > T
// or else 2059 < T; the others: lower < T and then upper > T). Each row makes a
// numeric check after its first comparison and another once its outcome is
// decided; a row whose test holds writes its greeting text as one line.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"
#include "greeting/program_texts.h"

enum class DayPeriod : uint8_t { Night, Morning, Day, Evening };

struct Comparison {
  int16_t bound = 0;
  bool boundAbove = false;  // the test is bound > T; otherwise bound < T
};

struct GreetingRow {
  DayPeriod period;
  Comparison first;
  bool orElse;  // night: the first holding decides; the others: the first failing decides
  Comparison second;
  ProgramText greeting;
  uint32_t firstCheckPlace;
  uint32_t secondCheckPlace;
  uint32_t textPlace;
  uint32_t lineEndPlace;
};

extern const GreetingRow kGreetingTable[4];

// Writes the greeting line of T's day period to channel 1.
void WriteGreetings(Single clockNumber);
// Whether a row's test holds for T (both checks made as the row makes them).
bool GreetingTestHolds(const GreetingRow& row, Single clockNumber);
