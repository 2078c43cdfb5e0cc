// TIME arguments and the tick clock's arithmetic, as the hosted backends count
// ticks and as DOS's clock shows them (platform/common/tick_count.h).
#include "message_tool/clock_time.h"

#include <stdio.h>

#include "message_tool/tool_error.h"
#include "platform/common/tick_count.h"

namespace message_tool {
namespace {

// Reads times of day from text, turns them into tick counts and back, and writes them out in one
// fixed form. The parser moves one index through the text, and each number it reads leaves that
// index on the first character not taken. The functions share no state.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of `least` to `most` digits at `at` into `value`; false when
// there is none such.
bool ReadNumber(const std::string& text, size_t& at, size_t least, size_t most, int& value) {
  size_t count = 0;
  value = 0;
  while (at < text.size() && count < most && IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++count;
  }
  return count >= least;
}

}  // namespace

ClockTime ParseClockTime(const std::string& text) {
  const UsageError bad("time '" + text + "': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)");
  ClockTime time;
  size_t at = 0;
  // The end test comes before `text[at++]`, so "12" fails here without reading past the text.
  if (!ReadNumber(text, at, 1, 2, time.hours) || time.hours > 23 || at >= text.size() || text[at++] != ':') throw bad;
  if (!ReadNumber(text, at, 2, 2, time.minutes) || time.minutes > 59) throw bad;
  if (at < text.size()) {
    if (text[at++] != ':') throw bad;
    if (!ReadNumber(text, at, 2, 2, time.seconds) || time.seconds > 59) throw bad;
    if (at < text.size()) {
      if (text[at++] != '.') throw bad;
      const size_t start = at;
      int fraction = 0;
      if (!ReadNumber(text, at, 1, 2, fraction)) throw bad;
      // A single digit means tenths: ".5" gives 50 hundredths, while ".05" gives 5.
      time.hundredths = at - start == 1 ? fraction * 10 : fraction;
    }
  }
  // Catches what is left over, such as the last digit of "12:30:15.123".
  if (at != text.size()) throw bad;
  return time;
}

uint32_t TicksAt(const ClockTime& time) {
  return platform::TicksSinceMidnight(time.hours, time.minutes, time.seconds, int64_t{time.hundredths} * 10000);
}

ClockTime TimeOfTicks(uint32_t ticks) {
  uint32_t hundredths = platform::HundredthsAtTicks(ticks);
  ClockTime time;
  time.hundredths = static_cast<int>(hundredths % 100);
  // From here on the variable holds whole seconds: 4530007 hundredths give 7 above and 45300 here,
  // which is 12:35:00.
  hundredths /= 100;
  time.seconds = static_cast<int>(hundredths % 60);
  time.minutes = static_cast<int>(hundredths / 60 % 60);
  time.hours = static_cast<int>(hundredths / 3600);
  return time;
}

std::string FormatClockTime(const ClockTime& time) {
  // The sizeof counts the closing zero: 12 bytes for 11 characters.
  char form[sizeof "HH:MM:SS.hh"];
  snprintf(form, sizeof form, "%02d:%02d:%02d.%02d", time.hours, time.minutes, time.seconds, time.hundredths);
  return form;
}

}  // namespace message_tool
