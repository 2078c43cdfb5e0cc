// The BIOS tick count of a local time of day, as every hosted backend and the
// message file tool compute it, and the time of day that DOS's clock shows at a
// tick count.
// No operating system here.
#pragma once

#include <stdint.h>

namespace platform {

// Whole ticks of 65,536 / 1,193,180 s since midnight, exactly: microseconds x
// 1,193,180 / (65,536 x 10^6) stays below 2^57. A leap second counts as second 59.
constexpr int64_t kTimerHertz = 1193180;  // the timer's input clock
constexpr int64_t kTimerDivisor = 65536;  // one tick is 65,536 timer counts

inline uint32_t TicksSinceMidnight(int hours, int minutes, int seconds, int64_t microseconds) {
  const int second = seconds > 59 ? 59 : seconds;
  const int64_t sinceMidnight = ((int64_t{hours} * 60 + minutes) * 60 + second) * 1000000 + microseconds;
  return static_cast<uint32_t>(sinceMidnight * kTimerHertz / (kTimerDivisor * 1000000));
}

// Hundredths of a second since midnight at tick count `ticks`, as DOS's clock
// turns the BIOS count into its time of day (2Ch): the time the tick begins,
// its fraction of a hundredth dropped.
constexpr uint32_t HundredthsAtTicks(uint32_t ticks) {
  return static_cast<uint32_t>(int64_t{ticks} * kTimerDivisor * 100 / kTimerHertz);
}

}  // namespace platform
