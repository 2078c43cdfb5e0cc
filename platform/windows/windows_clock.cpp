// The time of day and the tick count from GetLocalTime. Only Win32 here.
//
// Windows gives the local time to the millisecond: the hundredths are the
// milliseconds / 10, and the tick count is computed exactly from the same local
// time as on the Linux host (platform/common/tick_count.h).
#include "platform/common/tick_count.h"
#include "platform/platform.h"
#include "platform/windows/win32.h"

namespace platform {

TimeOfDay GetTimeOfDay() {
  win32::SystemTime now;
  win32::GetLocalTime(&now);
  TimeOfDay time;
  time.hours = static_cast<uint8_t>(now.hour);
  time.minutes = static_cast<uint8_t>(now.minute);
  time.seconds = static_cast<uint8_t>(now.second > 59 ? 59 : now.second);
  time.hundredths = static_cast<uint8_t>(now.milliseconds / 10);
  return time;
}

uint32_t ReadTickCount() {
  win32::SystemTime now;
  win32::GetLocalTime(&now);
  return TicksSinceMidnight(now.hour, now.minute, now.second, int64_t{now.milliseconds} * 1000);
}

}  // namespace platform
