// The random record choice: the tick clock seeds the generator, one number is
// drawn, and the record number is floor(r x N) + 1 for a record count N.
//
// The generator is a 32-bit linear congruential one (multiplier 134,775,813,
// increment 1) whose state is 0xFFFFFFFF when a run begins. Its output s is the
// state's top 31 bits, and r = s x 2^-31 is held exactly.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"

constexpr uint32_t kRandomMultiplier = 134775813u;
constexpr uint32_t kRandomIncrement = 1;
// The seconds per tick: the double nearest to 65,536 / 1,193,180.
constexpr uint64_t kTickPeriodBits = 0x3FAC1F31BA31008Bull;

constexpr int16_t kRecordLengthBytes = 80;

// The record count: the file length / 80, divided in extended precision and
// stored as a single (fractional when a short last record follows).
Single RecordCountFromLength(const Extended& fileLength);
// Ticks since midnight x the tick period, in extended precision.
Extended SecondsSinceMidnight();
// The state becomes the single-precision encoding of x, rounded to nearest.
void SeedRandom(const Extended& seconds);
// Advances the state once and answers r.
Extended NextRandom();
// The record number: floor((r x (N x 10)) / 10) + 1, every step exact.
Extended RecordNumber(Single recordCount, const Extended& random);
