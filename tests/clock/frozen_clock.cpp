// A clock for the end-to-end suites where libfaketime cannot fix it (a foreign
// architecture without libfaketime, or a 32-bit one whose programs read the
// clock with 64-bit times): preloaded into the program, it answers every reading
// of the time of day with the moment in FAKETIME, "YYYY-MM-DD HH:MM:SS" with an
// optional fraction of a second, taken as UTC (the suites run with TZ=UTC). The
// clock stands still, as libfaketime's does at an absolute time. Other clocks
// are the C library's own.
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

namespace {

// Days from 1970-01-01 to the given date of the Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// Reads `count` decimal digits at `text`, or fails.
bool ReadNumber(const char*& text, int count, long long& value) {
  value = 0;
  for (int digit = 0; digit < count; ++digit, ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + (*text - '0');
  }
  return true;
}

bool Expect(const char*& text, char wanted) {
  if (*text != wanted) return false;
  ++text;
  return true;
}

// The moment FAKETIME names, or false when it names none.
bool FrozenMoment(timespec& moment) {
  const char* text = getenv("FAKETIME");
  if (text == nullptr) return false;
  long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadNumber(text, 4, year) || !Expect(text, '-') || !ReadNumber(text, 2, month) || !Expect(text, '-') ||
      !ReadNumber(text, 2, day) || !Expect(text, ' ') || !ReadNumber(text, 2, hour) || !Expect(text, ':') ||
      !ReadNumber(text, 2, minute) || !Expect(text, ':') || !ReadNumber(text, 2, second)) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  long nanoseconds = 0;
  if (*text == '.') {
    ++text;
    long scale = 100000000;
    for (; *text >= '0' && *text <= '9'; ++text, scale /= 10) nanoseconds += (*text - '0') * scale;
  }
  if (*text != 0) return false;
  const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  moment.tv_sec = static_cast<time_t>(((days * 24 + hour) * 60 + minute) * 60 + second);
  moment.tv_nsec = nanoseconds;
  return true;
}

using ClockReading = int (*)(clockid_t, timespec*);

// The C library's own reading: its 64-bit-time entry where time_t has 64 bits
// on a 32-bit machine (the name this very function has there), else the plain one.
ClockReading LibraryClock() {
  const char* name = sizeof(time_t) > sizeof(long) ? "__clock_gettime64" : "clock_gettime";
  return reinterpret_cast<ClockReading>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, timespec* moment) {
  if ((clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) && FrozenMoment(*moment)) return 0;
  static const ClockReading library = LibraryClock();
  return library != nullptr ? library(clock, moment) : -1;
}
