// The local time now for `pick`, from the POSIX clock and the time zone (TZ),
// as the Linux host reads it.
#include <time.h>

#include "message_tool/clock_time.h"
#include "platform/common/tick_count.h"

namespace message_tool {

Moment Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  tm fields{};
  localtime_r(&seconds, &fields);
  Moment moment;
  moment.time.hours = fields.tm_hour;
  moment.time.minutes = fields.tm_min;
  moment.time.seconds = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  moment.time.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  moment.ticks = platform::TicksSinceMidnight(fields.tm_hour, fields.tm_min, fields.tm_sec, now.tv_nsec / 1000);
  return moment;
}

}  // namespace message_tool
