// The record choice and the greeting as the program itself computes them: the
// core's own seeding, draw, record number, clock number and greeting table,
// run for a tick count and a time of day that the tool supplies.
#pragma once

#include <stdint.h>

#include <string>

namespace message_tool {

// Tick counts of a day: 0 to 1,573,039 (the tick clock wraps at 1800B0h).
constexpr uint32_t kTicksPerDay = 1573040;

// A local time of day, to the hundredth of a second.
struct ClockTime {
  int hours{};
  int minutes{};
  int seconds{};
  int hundredths{};
};

// The record number the program reads from a message file of `fileLength`
// bytes when the tick clock stands at `ticks`.
class RecordDraw {
 public:
  explicit RecordDraw(uint64_t fileLength);
  uint32_t RecordAt(uint32_t ticks) const;

 private:
  uint32_t recordCountBits_;  // the record count as the core's single
};

// The greeting line the program writes at `time`.
std::string GreetingAt(const ClockTime& time);

}  // namespace message_tool
