// ReadClockText and ComputeClockNumber.
#include "greeting/clock_number.h"

#include "frame/fatal_error.h"
#include "greeting/places.h"
#include "greeting/text_operations.h"
#include "platform/platform.h"

namespace {

// Expects 0 to 99: 7 gives "07", while 100 would put a colon in the tens place.
void PutTwoDigits(uint8_t* at, uint8_t value) {
  at[0] = static_cast<uint8_t>('0' + value / 10);
  at[1] = static_cast<uint8_t>('0' + value % 10);
}

}  // namespace

Text ReadClockText() {
  const platform::TimeOfDay time = platform::GetTimeOfDay();
  uint8_t clock[8] = {0, 0, ':', 0, 0, ':', 0, 0};
  PutTwoDigits(clock, time.hours);
  PutTwoDigits(clock + 3, time.minutes);
  PutTwoDigits(clock + 6, time.seconds);
  return CopyToStringMemory(clock, sizeof clock);
}

// At 14:05 the pieces "14" and "05" join to "1405", which is read as 1405. Each place is set just
// before the call it belongs to.
Single ComputeClockNumber() {
  SetPlace(kPlaceFirstClockReading);
  Text first = ReadClockText();
  SetPlace(kPlaceTextLeft);
  Text hours = TextLeft(first, 2);
  SetPlace(kPlaceSecondClockReading);
  Text second = ReadClockText();
  SetPlace(kPlaceTextMid);
  // Positions count from 1, so 4 is the tens digit of the minutes, after "hh:".
  Text minutes = TextMid(second, 4, 2);
  SetPlace(kPlaceTextJoin);
  Text joined = TextJoin(hours, minutes);
  SetPlace(kPlaceTextToNumber);
  const Extended value = TextToNumber(joined);
  // Exact, as no clock number exceeds 2359. The texts can go afterwards because the result no
  // longer depends on their bytes.
  const Single clockNumber = RoundToSingle(value);
  ReleaseText(joined);
  ReleaseText(minutes);
  ReleaseText(second);
  ReleaseText(hours);
  ReleaseText(first);
  return clockNumber;
}
