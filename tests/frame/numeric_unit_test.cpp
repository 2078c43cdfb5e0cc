// The numeric unit's exact arithmetic, checked against the 80-bit extended reals
// (64-bit significand, round to nearest) of machines that have them (x86), and
// its exceptions, checked everywhere.
#include "frame/numeric_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "frame/run_state.h"
#include "tests/support/real_values.h"
#include "tests/support/sim_fixture.h"

namespace {

class NumericUnitTest : public SimTest {};

// The tests that compare with this machine's long double, which is the oracle
// only where it is an 80-bit extended real; elsewhere they are skipped.
class ExtendedRealOracleTest : public NumericUnitTest {
 protected:
  void SetUp() override {
    NumericUnitTest::SetUp();
    if (std::numeric_limits<long double>::digits != 64) {
      GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
                   << " significand bits here, not the 64 of an extended real";
    }
  }
};

long double ToLongDouble(const Extended& value) {
  const long double magnitude = std::ldexp(static_cast<long double>(value.significand), value.exponent);
  return value.negative ? -magnitude : magnitude;
}

Extended FromLongDouble(long double value) {
  Extended result;
  if (value == 0) return result;
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);
  result.negative = value < 0;
  result.significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  result.exponent = exponent - 64;
  return result;
}

TEST_F(ExtendedRealOracleTest, ArithmeticRoundsOnceToSixtyFourBitsLikeTheCoprocessor) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<int> exponents(-80, 80);
  for (int round = 0; round < 20000; ++round) {
    const long double a =
        std::ldexp(static_cast<long double>(random() | 1) * ((random() & 1) ? 1 : -1), exponents(random));
    const long double b = std::ldexp(static_cast<long double>(random() >> (random() % 60)) + 1, exponents(random));
    const Extended x = FromLongDouble(a), y = FromLongDouble(b);
    ASSERT_EQ(ToLongDouble(Multiply(x, y)), a * b) << round;
    ASSERT_EQ(ToLongDouble(Add(x, y)), a + b) << round;
    ASSERT_EQ(ToLongDouble(Add(x, FromLongDouble(-b))), a - b) << round;
    ASSERT_EQ(ToLongDouble(Divide(x, y)), a / b) << round;
    ASSERT_EQ(ToLongDouble(FloorReal(x)), std::floor(a)) << round;
    ASSERT_EQ(Compare(x, y), a < b ? -1 : (a > b ? 1 : 0)) << round;
  }
}

// Sums and differences of 1 and a far smaller value whose lowest bit lies below
// the 128 bits the sum is formed in, or just within them: half an ulp of 1 plus
// a trace rounds up, half an ulp less a trace rounds down, at every gap in
// exponents around the places where the smaller value leaves the upper half,
// the lower half and the 128 bits altogether.
TEST_F(ExtendedRealOracleTest, TracesFarBelowTheSumStillDecideItsRounding) {
  const Extended one = ExtendedFromInteger(1);
  for (const int gap : {62, 63, 64, 65, 100, 125, 126, 127, 128, 200}) {
    for (const uint64_t significand : {uint64_t{1} << 63, (uint64_t{1} << 63) | 1, ~uint64_t{0}}) {
      for (const bool negative : {false, true}) {
        const Extended small{negative, significand, one.exponent - gap};
        ASSERT_EQ(ToLongDouble(Add(one, small)), ToLongDouble(one) + ToLongDouble(small))
            << "gap " << gap << ", significand " << significand << (negative ? ", negative" : "");
        ASSERT_EQ(ToLongDouble(Add(small, one)), ToLongDouble(small) + ToLongDouble(one)) << "gap " << gap;
      }
    }
  }
}

// Quotients that come out exact, of every width from 1 to 32 bits, and above or
// below the dividend: the long division can stop early without changing a bit.
TEST_F(ExtendedRealOracleTest, ExactQuotientsOfEveryWidth) {
  std::mt19937_64 random(1223);
  for (int width = 1; width <= 32; ++width) {
    for (int round = 0; round < 200; ++round) {
      const uint64_t quotient = (random() >> (64 - width)) | (uint64_t{1} << (width - 1));
      const uint64_t divisor = (random() >> 32) | 1;
      const long double b = std::ldexp(static_cast<long double>(divisor), static_cast<int>(random() % 40) - 20);
      const long double a =
          std::ldexp(static_cast<long double>(quotient * divisor), static_cast<int>(random() % 40) - 20) *
          ((random() & 1) ? 1 : -1);
      ASSERT_EQ(ToLongDouble(Divide(FromLongDouble(a), FromLongDouble(b))), a / b) << width << " bits, " << round;
    }
  }
}

TEST_F(ExtendedRealOracleTest, SinglesRoundToNearestTiesToEven) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20000; ++round) {
    const long double value = std::ldexp(static_cast<long double>(random()), static_cast<int>(random() % 300) - 220);
    const float expected = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &expected, sizeof bits);
    ASSERT_EQ(RoundToSingle(FromLongDouble(value)).bits, bits) << round;
  }
  // Significands whose dropped 40 bits lie at or beside the halfway point, or
  // that round up into the next power of two, which random ones never meet.
  constexpr uint64_t kTie = uint64_t{1} << 39, kTop = uint64_t{1} << 63;
  for (const uint64_t significand : {kTop | kTie, kTop | kTie | 1, kTop | (kTie - 1), kTop | (uint64_t{1} << 40) | kTie,
                                     kTop | (uint64_t{1} << 40) | (kTie - 1), ~uint64_t{0}, ~uint64_t{0} << 39}) {
    const long double value = std::ldexp(static_cast<long double>(significand), -63);
    const float expected = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &expected, sizeof bits);
    EXPECT_EQ(RoundToSingle(FromLongDouble(value)).bits, bits) << std::hex << significand;
  }
}

TEST_F(ExtendedRealOracleTest, TheRecordCountIsTheQuotientRoundedOnce) {
  // L / 80 for lengths around the places where a single's spacing changes.
  // Just below 2^24 x 80 the quotient rounds up into the next power of two.
  for (int64_t base : {int64_t{0}, int64_t{1} << 24, (int64_t{1} << 24) * 80 - 4000, (int64_t{1} << 24) * 80,
                       int64_t{20971520}, int64_t{2147483647} - 4000}) {
    for (int64_t length = base; length < base + 4000 && length <= 2147483647; ++length) {
      const float expected = static_cast<float>(static_cast<long double>(length) / 80);
      uint32_t bits = 0;
      std::memcpy(&bits, &expected, sizeof bits);
      ASSERT_EQ(RoundToSingle(Divide(ExtendedFromInteger(length), ExtendedFromInteger(80))).bits, bits) << length;
    }
  }
}

TEST_F(NumericUnitTest, IntegerStoresRoundToEvenAndSignalOutsideTheRange) {
  // clang-format off
  const struct {
    double value;
    int32_t stored;
    bool signalled;
  } cases[] = {{2.5, 2, false},          {3.5, 4, false},           {-2.5, -2, false},        {2.4999, 2, false},
               {0.5, 0, false},          {1.5, 2, false},           {-0.5, 0, false},         {0.75, 1, false},
               {2147483647.0, 2147483647, false}, {2147483647.4, 2147483647, false},
               {2147483647.5, INT32_MIN, true},   {-2147483648.0, INT32_MIN, false},
               {-2147483648.5, INT32_MIN, false}, {-2147483649.0, INT32_MIN, true}, {1e300, INT32_MIN, true}};
  // clang-format on
  for (const auto& c : cases) {
    gRun.error.pendingNumericError = 0;
    EXPECT_EQ(RoundToInt32(ExtendedFromDouble(c.value)), c.stored) << c.value;
    EXPECT_EQ(gRun.error.pendingNumericError, c.signalled ? 6 : 0) << c.value;
  }
}

TEST_F(NumericUnitTest, ExceptionsLeaveTheirPendingErrorAndTheFirstStays) {
  gRun.error.pendingNumericError = 0;
  Divide(ExtendedFromInteger(1), Extended{});
  EXPECT_EQ(gRun.error.pendingNumericError, 11);  // zero divide
  RoundToInt32(ExtendedFromDouble(1e20));
  EXPECT_EQ(gRun.error.pendingNumericError, 11);  // the first one stays
  gRun.error.pendingNumericError = 0;
  Divide(Extended{}, Extended{});
  EXPECT_EQ(gRun.error.pendingNumericError, 11);  // 0 / 0: an invalid division
  gRun.error.pendingNumericError = 0;
  RoundToSingle(ExtendedFromDouble(1e300));
  EXPECT_EQ(gRun.error.pendingNumericError, 6);  // overflow
  gRun.error.pendingNumericError = 0;
}

}  // namespace
