// The BIOS tick count of a local time of day, as every hosted backend and the
// message file tool compute it.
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

}  // namespace platform
