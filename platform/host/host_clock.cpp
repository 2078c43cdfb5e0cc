// The time of day and the tick count from the C library's local time, so that
// TZ and a clock fixed by the user (for example with libfaketime) count. Only
// POSIX here.
#include <time.h>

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

constexpr int64_t kTimerHertz = 1193180;  // the timer's input clock
constexpr int64_t kTimerDivisor = 65536;  // one tick is 65,536 timer counts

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
  // Whole ticks since local midnight, exactly: microseconds x 1,193,180 /
  // (65,536 x 10^6) stays below 2^57.
  const LocalMoment moment = Now();
  const int second = moment.fields.tm_sec > 59 ? 59 : moment.fields.tm_sec;
  const int64_t microseconds =
      ((int64_t{moment.fields.tm_hour} * 60 + moment.fields.tm_min) * 60 + second) * 1000000 + moment.nanoseconds / 1000;
  return static_cast<uint32_t>(microseconds * kTimerHertz / (kTimerDivisor * 1000000));
}

}  // namespace platform
