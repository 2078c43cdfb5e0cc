// The time of day and the tick count from the C library's local time, so that
// TZ and a clock fixed by the user (for example with libfaketime) count. Only
// POSIX here.
//
// A clock that cannot be read, or a time that cannot be made local, is a fault
// of the device that the program asked: the reading of the time of day raises
// error 57 at its place, and the tick count read before it answers 0 and leaves
// the fault for that reading to report, so that no note is made from a wrong
// time.
#include <time.h>

#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "platform/common/tick_count.h"
#include "platform/host/system_calls.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct LocalMoment {
  const tm* fields = nullptr;  // the last conversion's, kept for the run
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
bool gClockFailed = false;

// The local time now; false when the clock or the conversion failed.
bool Now(LocalMoment& moment) {
  timespec now{};
  if (System().clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const time_t seconds = now.tv_sec;
  if (!gLast.made || gLast.seconds != seconds) {
    gLast.made = false;
    if (System().localtime_r(&seconds, &gLast.fields) == nullptr) return false;
    gLast.seconds = seconds;
    gLast.made = true;
  }
  moment.fields = &gLast.fields;
  moment.nanoseconds = now.tv_nsec;
  return true;
}

}  // namespace

TimeOfDay GetTimeOfDay() {
  LocalMoment moment;
  if (!Now(moment) || gClockFailed) RaiseError(kErrorDeviceFault);
  TimeOfDay time;
  time.hours = static_cast<uint8_t>(moment.fields->tm_hour);
  time.minutes = static_cast<uint8_t>(moment.fields->tm_min);
  time.seconds = static_cast<uint8_t>(moment.fields->tm_sec > 59 ? 59 : moment.fields->tm_sec);
  time.hundredths = static_cast<uint8_t>(moment.nanoseconds / 10000000);
  return time;
}

uint32_t ReadTickCount() {
  LocalMoment moment;
  if (!Now(moment)) {
    gClockFailed = true;
    return 0;
  }
  return TicksSinceMidnight(moment.fields->tm_hour, moment.fields->tm_min, moment.fields->tm_sec,
                            moment.nanoseconds / 1000);
}

}  // namespace platform
