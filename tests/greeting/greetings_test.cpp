// The day-period greeting: the clock number from two clock readings, and exactly
// one greeting line for every minute of the day.
#include "greeting/greetings.h"

#include <gtest/gtest.h>

#include "channels/channel_table.h"
#include "frame/numeric_unit.h"
#include "greeting/clock_number.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/core_calls.h"
#include "tests/support/real_values.h"
#include "tests/support/sim_fixture.h"

namespace {

// Drives the clock and greeting code with chosen clock readings and checks the number and text
// that come out. GreetAt resets the simulated PC, queues two readings, opens the output file on
// channel 1, passes the result of ComputeClockNumber to WriteGreetings, and reads the file back
// once the run is over. Because it resets the machine itself, a test can call it repeatedly, and
// the counters in sim::Pc() then describe the last call alone.
class GreetingsTest : public SimTest {
 protected:
  // The clock number and the greeting file for two clock readings.
  struct Result {
    // No time of day gives -1, so a run that ends before the number is computed fails the
    // comparison.
    double clockNumber = -1;
    std::string note;
  };
  static Result GreetAt(platform::TimeOfDay first, platform::TimeOfDay second) {
    sim::ResetPc();
    sim::Pc().clockReadings = {first, second};
    Result result;
    RunInRun([&result] {
      OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
      const Single clockNumber = ComputeClockNumber();
      result.clockNumber = SingleToDouble(clockNumber);
      WriteGreetings(clockNumber);
    });
    result.note = FileText("HELLO.BB");
    return result;
  }
  static Result GreetAt(platform::TimeOfDay time) { return GreetAt(time, time); }
};

platform::TimeOfDay At(uint8_t hours, uint8_t minutes, uint8_t seconds = 0) {
  return platform::TimeOfDay{hours, minutes, seconds, 0};
}

// Each string is the entire expected file, so comparing for equality also rules out a second
// greeting line.
const std::string kNight = "GOOD NIGHT ! :\r\n";
const std::string kMorning = "GOOD MORNING ! :\r\n";
const std::string kDay = "GOOD DAY ! :\r\n";
const std::string kEvening = "GOOD EVENING ! :\r\n";

TEST_F(GreetingsTest, TheDayPeriodsMeetAtTheirBoundaries) {
  const struct {
    platform::TimeOfDay time;
    // Hours times 100 plus minutes, with the seconds dropped: 09:05:07 gives 905.
    double clockNumber;
    const std::string& greeting;
  } cases[] = {
      {At(0, 0, 0), 0, kNight},       {At(2, 59), 259, kNight},     {At(3, 0), 300, kMorning},
      {At(7, 59), 759, kMorning},     {At(8, 0), 800, kDay},        {At(14, 59), 1459, kDay},
      {At(15, 0), 1500, kEvening},    {At(20, 59), 2059, kEvening}, {At(21, 0), 2100, kNight},
      {At(23, 59, 59), 2359, kNight}, {At(9, 5, 7), 905, kDay},     {At(14, 59, 0), 1459, kDay},
      {At(14, 59, 59), 1459, kDay},
  };
  for (const auto& c : cases) {
    const Result result = GreetAt(c.time);
    EXPECT_EQ(result.clockNumber, c.clockNumber) << int{c.time.hours} << ":" << int{c.time.minutes};
    EXPECT_EQ(result.note, c.greeting) << int{c.time.hours} << ":" << int{c.time.minutes};
  }
}

TEST_F(GreetingsTest, ExactlyOneGreetingLineForEveryMinuteOfTheDay) {
  for (uint8_t hours = 0; hours < 24; ++hours) {
    for (uint8_t minutes = 0; minutes < 60; ++minutes) {
      const Result result = GreetAt(At(hours, minutes, 30));
      const int t = hours * 100 + minutes;
      // Night comes first because it spans midnight and takes both ends of the range, 0 to 259 and
      // 2100 to 2359.
      const std::string& expected = t < 300 || t >= 2100 ? kNight : t < 800 ? kMorning : t < 1500 ? kDay : kEvening;
      ASSERT_EQ(result.note, expected) << t;
      // A greeting line takes two writes (function 40h), one for the text and one for the line
      // end.
      ASSERT_EQ(sim::CountRequests(0x40), 2u) << t;
    }
  }
}

TEST_F(GreetingsTest, HoursComeFromTheFirstReadingAndMinutesFromTheSecond) {
  // The hour turns between the readings: 14 from the first and 00 from the second give 1400, which
  // is still day although 15:00 is evening.
  Result result = GreetAt(At(14, 59, 59), At(15, 0, 0));
  EXPECT_EQ(result.clockNumber, 1400);
  EXPECT_EQ(result.note, kDay);
  result = GreetAt(At(23, 59, 59), At(0, 0, 0));
  EXPECT_EQ(result.clockNumber, 2300);
  EXPECT_EQ(result.note, kNight);
  EXPECT_EQ(sim::Pc().clockReads, 2u);
}

TEST_F(GreetingsTest, ClockTextIsTwoDigitsEach) {
  sim::Pc().clock = At(9, 5, 7);
  std::string text;
  RunInRun([&text] {
    Text clock = ReadClockText();
    // The characters have to be copied out before ReleaseText gives the block back to string
    // memory.
    text = StringOf(clock);
    ReleaseText(clock);
  });
  EXPECT_EQ(text, "09:05:07");
}

TEST_F(GreetingsTest, EveryRowMakesBothChecksAndTheFailingLineNamesItsPlace) {
  // A greeting line that cannot be written names the place of its own row.
  const struct {
    platform::TimeOfDay time;
    uint32_t textPlace;
  } cases[] = {{At(1, 0), 244}, {At(5, 0), 315}, {At(10, 0), 386}, {At(18, 0), 457}};
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().clock = c.time;
    // With no free space the write of the greeting's text is refused, which is error 61; the
    // 80-byte message file supplies the one record the run needs to get that far.
    sim::Pc().diskFreeBytes = 0;
    PutFile("MESSAGE", std::string(80, 'm'));
    RunProgram();
    EXPECT_EQ(sim::Pc().exitCode, 61);
    EXPECT_EQ(sim::ScreenRow(6), Padded("Error 61  at pgm-ctr: " + std::to_string(c.textPlace) + " "));
  }
}

}  // namespace
