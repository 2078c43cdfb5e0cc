// The host's clock: the time of day and the tick count are the C library's
// local time of the moment they are read (TZ counts), seconds included.
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// A zone 5 h 45 min east of UTC, so that hours and minutes both differ from UTC.
constexpr const char* kZone = "ZONE-5:45";

class HostClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = getenv("TZ");
    hadZone_ = zone != nullptr;
    if (hadZone_) oldZone_ = zone;
    setenv("TZ", kZone, 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", oldZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

// Whole ticks of 65,536 / 1,193,180 s in `microseconds` since midnight.
uint64_t Ticks(uint64_t microseconds) { return microseconds * 1193180 / (65536ull * 1000000); }

// Reads the clock and checks it against the C library's local time; answers
// false, checking nothing, when a second went by during the reading.
bool ReadingMatchesLocalTime() {
  timespec before{}, after{};
  clock_gettime(CLOCK_REALTIME, &before);
  const platform::TimeOfDay time = platform::GetTimeOfDay();
  const uint32_t ticks = platform::ReadTickCount();
  clock_gettime(CLOCK_REALTIME, &after);
  if (before.tv_sec != after.tv_sec) return false;

  tm local{};
  EXPECT_NE(localtime_r(&before.tv_sec, &local), nullptr);
  EXPECT_EQ(time.hours, local.tm_hour);
  EXPECT_EQ(time.minutes, local.tm_min);
  EXPECT_EQ(time.seconds, local.tm_sec);
  EXPECT_GE(time.hundredths, before.tv_nsec / 10000000);
  EXPECT_LE(time.hundredths, after.tv_nsec / 10000000);

  const uint64_t second = (uint64_t(local.tm_hour) * 60 + uint64_t(local.tm_min)) * 60 + uint64_t(local.tm_sec);
  EXPECT_GE(ticks, Ticks(second * 1000000 + uint64_t(before.tv_nsec / 1000)));
  EXPECT_LE(ticks, Ticks(second * 1000000 + uint64_t(after.tv_nsec / 1000)));
  return true;
}

// Two readings in two different seconds, so that the second is converted anew.
TEST_F(HostClockTest, TimeOfDayAndTicksAreTheLocalTimeOfTheReading) {
  int readings = 0;
  for (int attempt = 0; attempt < 100 && readings < 2; ++attempt) {
    if (!ReadingMatchesLocalTime()) continue;
    if (++readings == 2) break;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec rest{0, 1000000000 - now.tv_nsec + 1000000};  // into the next second
    nanosleep(&rest, nullptr);
  }
  EXPECT_EQ(readings, 2) << "the clock never stayed within one second for a reading";
}

}  // namespace
