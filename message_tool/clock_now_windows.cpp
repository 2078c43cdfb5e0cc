// The local time now for `pick`, from GetLocalTime, as hello.exe reads it
// (Windows's own time zone; TZ plays no part).
#include "message_tool/clock_time.h"
#include "platform/common/tick_count.h"
#include "platform/windows/win32.h"

namespace message_tool {

Moment Now() {
  win32::SystemTime now;
  win32::GetLocalTime(&now);
  Moment moment;
  moment.time.hours = now.hour;
  moment.time.minutes = now.minute;
  moment.time.seconds = now.second > 59 ? 59 : now.second;
  moment.time.hundredths = now.milliseconds / 10;
  moment.ticks = platform::TicksSinceMidnight(now.hour, now.minute, now.second, int64_t{now.milliseconds} * 1000);
  return moment;
}

}  // namespace message_tool
