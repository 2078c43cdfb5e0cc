// The time of day and the tick count from the C library's local time, so that
// TZ and a clock fixed by the user (for example with libfaketime) count. Only
// POSIX here.
#include <time.h>

#include "platform/common/tick_count.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct LocalMoment {
  tm fields{};
  long nanoseconds = 0;
};

// The local time of the last second converted: a run reads the clock three
// times, nearly always within one second, and localtime_r gives the same fields
// for the same second (it does not look at TZ again), so they are kept.
struct LastConversion {
  bool made = false;
  time_t seconds = 0;
  tm fields{};
};
LastConversion gLast;

LocalMoment Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  LocalMoment moment;
  const time_t seconds = now.tv_sec;
  if (!gLast.made || gLast.seconds != seconds) {
    localtime_r(&seconds, &gLast.fields);
    gLast.seconds = seconds;
    gLast.made = true;
  }
  moment.fields = gLast.fields;
  moment.nanoseconds = now.tv_nsec;
  return moment;
}

}  // namespace

TimeOfDay GetTimeOfDay() {
  const LocalMoment moment = Now();
  TimeOfDay time;
  time.hours = static_cast<uint8_t>(moment.fields.tm_hour);
  time.minutes = static_cast<uint8_t>(moment.fields.tm_min);
  time.seconds = static_cast<uint8_t>(moment.fields.tm_sec > 59 ? 59 : moment.fields.tm_sec);
  time.hundredths = static_cast<uint8_t>(moment.nanoseconds / 10000000);
  return time;
}

uint32_t ReadTickCount() {
  const LocalMoment moment = Now();
  return TicksSinceMidnight(moment.fields.tm_hour, moment.fields.tm_min, moment.fields.tm_sec,
                            moment.nanoseconds / 1000);
}

}  // namespace platform
