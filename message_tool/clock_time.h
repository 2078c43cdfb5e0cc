// Times of day and tick counts for `pick`: TIME as HH:MM[:SS[.hh]], the tick
// count the tick clock shows at a time, and the time a tick count stands for.
#pragma once

#include <stdint.h>

#include <string>

#include "message_tool/core_draw.h"

namespace message_tool {

// Parses HH:MM, HH:MM:SS or HH:MM:SS.hh (hours 0 to 23, one or two digits;
// minutes and seconds two digits each, up to 59; one or two digits of a
// second's fraction). Throws UsageError naming the text otherwise.
ClockTime ParseClockTime(const std::string& text);

// Whole ticks of 65,536 / 1,193,180 s since midnight at `time`.
uint32_t TicksAt(const ClockTime& time);
// The time of day that DOS's clock shows at tick count `ticks`: when the tick
// begins, rounded down to the hundredth, so that its greeting is the one
// HELLO.COM writes under DOS.
ClockTime TimeOfTicks(uint32_t ticks);
// The local time now, and its tick count, both from one reading of the clock.
struct Moment {
  ClockTime time;
  uint32_t ticks{};
};
Moment Now();

// "HH:MM:SS.hh".
std::string FormatClockTime(const ClockTime& time);

}  // namespace message_tool
