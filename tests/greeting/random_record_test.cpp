// The random record choice: seeds, states, outputs and record numbers from the
// tick count, checked against values worked out by hand from the generator's rules.
#include "greeting/random_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "frame/run_state.h"
#include "tests/support/sim_fixture.h"

namespace {

class RandomRecordTest : public SimTest {};

Single SingleOf(float value) {
  Single single;
  std::memcpy(&single.bits, &value, sizeof value);
  return single;
}

Extended RandomOf(uint32_t output) {
  Extended random = ExtendedFromInteger(output);
  if (random.significand != 0) random.exponent -= 31;
  return random;
}

int64_t RecordNumberFor(float recordCount, uint32_t output) {
  return RoundToInt32(RecordNumber(SingleOf(recordCount), RandomOf(output)));
}

struct TickCase {
  uint32_t ticks;
  uint32_t seedBits;
  uint32_t stateAfterStep;
  uint32_t output;
};

TEST_F(RandomRecordTest, SeedStateAndOutputFollowFromTheTickCount) {
  const TickCase cases[] = {
      {0, 0x00000000u, 0x00000001u, 0},
      {1, 0x3D60F98Eu, 0x700217C7u, 939592675u},
      {1000, 0x425BB3B4u, 0xD2135285u, 1762240834u},
  };
  for (const TickCase& c : cases) {
    sim::Pc().ticks = c.ticks;
    gRun.randomState = kInitialRandomState;
    SeedRandom(SecondsSinceMidnight());
    EXPECT_EQ(gRun.randomState, c.seedBits) << "ticks " << c.ticks;
    const Extended random = NextRandom();
    EXPECT_EQ(gRun.randomState, c.stateAfterStep) << "ticks " << c.ticks;
    EXPECT_EQ(Compare(random, RandomOf(c.output)), 0) << "ticks " << c.ticks;
  }
}

TEST_F(RandomRecordTest, UnseededStepStartsFromAllBitsSet) {
  gRun.randomState = kInitialRandomState;
  const Extended random = NextRandom();
  EXPECT_EQ(gRun.randomState, 0xF7F77BFCu);
  EXPECT_EQ(Compare(random, RandomOf(0xF7F77BFCu >> 1)), 0);
  EXPECT_NEAR((0xF7F77BFCu >> 1) / 2147483648.0, 0.9686200609, 1e-10);
}

struct RecordCase {
  float recordCount;
  uint32_t output;
  int64_t recordNumber;
};

TEST_F(RandomRecordTest, RecordNumberIsFloorOfRTimesNPlusOne) {
  const uint32_t s1 = 939592675u, s1000 = 1762240834u;
  // clang-format off
  const RecordCase cases[] = {
      {0.0f, s1000, 1},   {1.0f, s1000, 1},   {1.25f, s1000, 2},  {10.0f, s1000, 9},  {100.0f, s1000, 83},
      {3.0f, s1, 2},      {10.0f, s1, 5},     {100.0f, s1, 44},   {1.25f, s1, 1},     {0.0f, 0, 1},
      {81.0f / 80.0f, s1, 1},
      // r is never rounded to single: s = 2^31 - 1 stays below 1.
      {10.0f, 0x7FFFFFFFu, 10},
      // A 100-byte file: record 2 from s = 1,717,986,919 on.
      {1.25f, 1717986918u, 1}, {1.25f, 1717986919u, 2},
      // An 81-byte file: N = 1.0125000476837158; record 2 from s = 2,120,971,405 on.
      {81.0f / 80.0f, 2120971404u, 1}, {81.0f / 80.0f, 2120971405u, 2},
      // 80 x 16,777,217 bytes: N rounds to 16,777,216, the last record is never chosen.
      {static_cast<float>(16777217.0), 0x7FFFFFFFu, 16777216},
  };
  // clang-format on
  for (const RecordCase& c : cases) {
    EXPECT_EQ(RecordNumberFor(c.recordCount, c.output), c.recordNumber) << "N " << c.recordCount << " s " << c.output;
  }
}

TEST_F(RandomRecordTest, RecordNumberIsExactWhereDoublePrecisionWouldRoundUp) {
  // floor(s x N / 2^31) + 1, with N = 16,777,215 (24 bits) and every s near the
  // top: r x N is just below a whole number for some s, which double rounds up.
  const float recordCount = 16777215.0f;
  for (uint32_t output = 0x7FFFFF00u; output <= 0x7FFFFFFFu; ++output) {
    const uint64_t exact = (uint64_t{output} * 16777215u) >> 31;
    ASSERT_EQ(RecordNumberFor(recordCount, output), static_cast<int64_t>(exact) + 1) << output;
  }
}

}  // namespace
