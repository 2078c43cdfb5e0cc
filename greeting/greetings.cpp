// The greeting table, read as it stands, and WriteGreetings.
#include "greeting/greetings.h"

#include "channels/line_output.h"
#include "frame/fatal_error.h"

namespace {

constexpr int16_t kGreetingChannel = 1;

// T enters each comparison as an extended real, made from the single once by
// the caller: every comparison of a run reads the same value.
bool Holds(const Comparison& comparison, const Extended& clock) {
  const int order = Compare(ExtendedFromInteger(comparison.bound), clock);
  return comparison.boundAbove ? order > 0 : order < 0;
}

bool TestHolds(const GreetingRow& row, const Extended& clock) {
  bool holds = Holds(row.first, clock);
  NumericCheck(row.firstCheckPlace);
  // "or else" skips the second comparison when the first holds, "and then" when it fails.
  if (holds != row.orElse) holds = Holds(row.second, clock);
  NumericCheck(row.secondCheckPlace);
  return holds;
}

}  // namespace

// Minutes stop at 59, so 2059 < T first holds at 2100, just where the evening's 2100 > T ends. The
// periods therefore neither overlap nor leave a gap for a real clock time.
const GreetingRow kGreetingTable[4] = {
    {DayPeriod::Night, {300, true}, true, {2059, false}, ProgramText::GoodNight, 199, 226, 244, 246},
    {DayPeriod::Morning, {259, false}, false, {800, true}, ProgramText::GoodMorning, 268, 297, 315, 317},
    {DayPeriod::Day, {759, false}, false, {1500, true}, ProgramText::GoodDay, 339, 368, 386, 388},
    {DayPeriod::Evening, {1459, false}, false, {2100, true}, ProgramText::GoodEvening, 410, 439, 457, 459},
};

bool GreetingTestHolds(const GreetingRow& row, Single clockNumber) {
  return TestHolds(row, ExtendedFromSingle(clockNumber));
}

void WriteGreetings(Single clockNumber) {
  const Extended clock = ExtendedFromSingle(clockNumber);
  for (const GreetingRow& row : kGreetingTable) {
    if (!TestHolds(row, clock)) continue;
    SetPlace(row.textPlace);
    WriteText(kGreetingChannel, ProgramTextConstant(row.greeting));
    SetPlace(row.lineEndPlace);
    EndLine(kGreetingChannel);
  }
}
