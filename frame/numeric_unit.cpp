// The software numeric unit: exact integer arithmetic on extended reals.
//
// Every operation forms its exact result as a 128-bit significand with a sticky
// bit, then rounds it once to 64 bits (or to 24 bits for a single), to nearest,
// ties to even. The products are formed from 32 x 32-bit ones and the quotients
// bit by bit, so a 16- or 32-bit machine needs no 64-bit division and no 128-bit
// type; a build made for speed on a 64-bit machine (HELLO_WIDE_ARITHMETIC,
// frame/build_kind.h) multiplies with its 128-bit type and forms a quotient's
// first 64 bits with two 64-bit divisions: the results are the same, bit for bit.
#include "frame/numeric_unit.h"

#include "frame/build_kind.h"
#include "frame/handlers.h"
#include "platform/platform.h"

namespace {

bool gCoprocessorPresent = false;
uint16_t gBaseControlBits = 0;
uint16_t gControlWord = kStandardControlWord;

struct Wide {  // an unsigned 128-bit value
  uint64_t high = 0;
  uint64_t low = 0;
};

void Signal(uint16_t statusFlag, FailingOperation operation) {
  // Masked exceptions (their bit set in the control word) have no handler.
  if ((gControlWord & statusFlag) != 0) return;
  NumericEnvironment environment;
  environment.controlWord = gControlWord;
  environment.statusWord = statusFlag;
  environment.operation = operation;
  NumericExceptionHandler(environment);
}

int TopBit(uint64_t value) { return 63 - __builtin_clzll(value); }

// Rounds high:low * 2^exponent to a 64-bit significand; `sticky` says that
// non-zero bits lie below `low`.
Extended Round(bool negative, Wide value, int32_t exponent, bool sticky) {
  Extended result;
  if (value.high == 0 && value.low == 0) return result;
  if (value.high == 0) {
    value.high = value.low;
    value.low = 0;
    exponent -= 64;
  }
  const int shift = 63 - TopBit(value.high);
  if (shift > 0) {
    value.high = (value.high << shift) | (value.low >> (64 - shift));
    value.low <<= shift;
    exponent -= shift;
  }
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  const bool above = value.low > kHalf || (value.low == kHalf && sticky);
  const bool tie = value.low == kHalf && !sticky;
  uint64_t significand = value.high;
  int32_t resultExponent = exponent + 64;
  if (above || (tie && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = kHalf;
      ++resultExponent;
    }
  }
  result.negative = negative;
  result.significand = significand;
  result.exponent = resultExponent;
  return result;
}

// magnitude * 2^exponent for a value that 64 bits hold exactly (an integer, a
// single's or a double's significand): in a build made for speed only
// normalised, since there is nothing to round; the builds made for size round
// it with the code they have already. The same result either way.
Extended Exact(bool negative, uint64_t magnitude, int32_t exponent) {
  if (!kBuiltForSpeed) return Round(negative, Wide{0, magnitude}, exponent, false);
  Extended result;
  if (magnitude == 0) return result;
  const int shift = 63 - TopBit(magnitude);
  result.negative = negative;
  result.significand = magnitude << shift;
  result.exponent = exponent - shift;
  return result;
}

Wide MultiplyWide(uint64_t a, uint64_t b) {
#if HELLO_WIDE_ARITHMETIC
  // A 64-bit machine, in a build made for speed, multiplies the two at once.
  __extension__ typedef unsigned __int128 Product;
  const Product whole = static_cast<Product>(a) * b;
  return Wide{static_cast<uint64_t>(whole >> 64), static_cast<uint64_t>(whole)};
#else
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow;
  const uint64_t lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow;
  const uint64_t highHigh = aHigh * bHigh;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  Wide product;
  product.low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
  product.high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return product;
#endif
}

// significand / 2^dropped for a `dropped` of at least 1, rounded to nearest,
// ties to even: the stores to a single and to an integer.
uint64_t ShiftRightRounded(uint64_t significand, int64_t dropped) {
  if (dropped > 64) return 0;  // below one half
  const uint64_t half = uint64_t{1} << (dropped - 1);
  const uint64_t kept = (significand >> (dropped - 1)) >> 1;
  const uint64_t rest = significand & (half * 2 - 1);  // all of it when 64 bits are dropped
  return kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
}

// The magnitude order of two non-zero values: compares |a| with |b|.
int CompareMagnitude(const Extended& a, const Extended& b) {
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
  return 0;
}

}  // namespace

void SetNumericUnitProfile(bool coprocessorPresent, uint16_t baseControlBits) {
  gCoprocessorPresent = coprocessorPresent;
  gBaseControlBits = baseControlBits & kBaseControlMask;
}

bool CoprocessorPresent() { return gCoprocessorPresent; }

uint16_t NumericControlWord() { return gControlWord; }

void ResetNumericUnit() {
  gControlWord = static_cast<uint16_t>(kStandardControlWord | gBaseControlBits);
  if (gCoprocessorPresent) {
    platform::InitialiseCoprocessor();
    platform::LoadCoprocessorControlWord(gControlWord);
  }
}

void WaitForNumericUnit() {
  // The software unit finishes every operation before it returns, and no value
  // is ever left in the coprocessor, so there is nothing to wait for.
}

Extended ExtendedFromInteger(int64_t value) {
  const bool negative = value < 0;
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Exact(negative, magnitude, 0);
}

Extended ExtendedFromSingle(Single value) {
  const bool negative = (value.bits >> 31) != 0;
  const int32_t biased = static_cast<int32_t>((value.bits >> 23) & 0xFF);
  uint64_t fraction = value.bits & 0x7FFFFF;
  if (biased == 0xFF) {  // infinities and NaNs never arise in this program
    Signal(kStatusInvalidOperation, FailingOperation::Other);
    return Extended{};
  }
  if (biased != 0) fraction |= 0x800000;
  const int32_t exponent = (biased == 0 ? 1 : biased) - 127 - 23;
  return Exact(negative, fraction, exponent);
}

Extended ExtendedFromDoubleBits(uint64_t bits) {
  const bool negative = (bits >> 63) != 0;
  const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    Signal(kStatusInvalidOperation, FailingOperation::Other);
    return Extended{};
  }
  if (biased != 0) fraction |= uint64_t{1} << 52;
  const int32_t exponent = (biased == 0 ? 1 : biased) - 1023 - 52;
  return Exact(negative, fraction, exponent);
}

Extended Multiply(const Extended& a, const Extended& b) {
  if (a.significand == 0 || b.significand == 0) return Extended{};
  return Round(a.negative != b.negative, MultiplyWide(a.significand, b.significand), a.exponent + b.exponent, false);
}

Extended Add(const Extended& a, const Extended& b) {
  if (a.significand == 0) return b;
  if (b.significand == 0) return a;
  const bool aLarger = CompareMagnitude(a, b) >= 0;
  const Extended& large = aLarger ? a : b;
  const Extended& small = aLarger ? b : a;
  // Both as 128-bit values below one spare top bit: large = significand << 63,
  // and small the same shifted right by the gap in exponents, the bits shifted
  // out gathered into `sticky`.
  const Wide x{large.significand >> 1, large.significand << 63};
  const uint64_t smallSignificand = small.significand;
  const int64_t gap = static_cast<int64_t>(large.exponent) - small.exponent;
  Wide y;
  bool sticky = false;
  if (gap < 63) {
    y.high = smallSignificand >> (gap + 1);
    y.low = smallSignificand << (63 - gap);
  } else if (gap < 127) {
    y.low = smallSignificand >> (gap - 63);
    sticky = gap > 63 && (smallSignificand << (127 - gap)) != 0;
  } else {
    sticky = true;  // all of it lies below the 128 bits, and it is not zero
  }
  const int32_t exponent = large.exponent - 63;
  Wide sum;
  if (large.negative == small.negative) {
    sum.low = x.low + y.low;
    sum.high = x.high + y.high + (sum.low < x.low ? 1 : 0);
  } else {
    // Subtracting a sticky remainder: borrow one unit so the sticky bits stay below.
    Wide subtrahend = y;
    if (sticky) {
      subtrahend.low += 1;
      if (subtrahend.low == 0) subtrahend.high += 1;
    }
    sum.low = x.low - subtrahend.low;
    sum.high = x.high - subtrahend.high - (x.low < subtrahend.low ? 1 : 0);
  }
  return Round(large.negative, sum, exponent, sticky);
}

#if HELLO_WIDE_ARITHMETIC
namespace {
// high:low / divisor, for a divisor with bit 63 set and high below it, so that
// the quotient fits 64 bits: two quotient digits of 32 bits, each guessed from
// the divisor's upper half and put right (at most twice), as a long division by
// hand does. Each step divides 64 bits by 64, which such a machine does at once.
uint64_t DivideByNormalised(uint64_t high, uint64_t low, uint64_t divisor, uint64_t& remainder) {
  constexpr uint64_t kDigit = uint64_t{1} << 32;
  const uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & (kDigit - 1);
  const uint64_t lowDigits[2] = {low >> 32, low & (kDigit - 1)};
  uint64_t partial = high;  // always below the divisor
  uint64_t quotient = 0;
  for (const uint64_t next : lowDigits) {
    uint64_t digit = partial / divisorHigh;
    uint64_t rest = partial - digit * divisorHigh;
    while (digit >= kDigit || digit * divisorLow > ((rest << 32) | next)) {
      --digit;
      rest += divisorHigh;
      if (rest >= kDigit) break;
    }
    partial = (partial << 32) + next - digit * divisor;  // exact: it is below the divisor
    quotient = (quotient << 32) | digit;
  }
  remainder = partial;
  return quotient;
}
}  // namespace
#endif

Extended Divide(const Extended& dividend, const Extended& divisor) {
  if (divisor.significand == 0) {
    Signal(dividend.significand == 0 ? kStatusInvalidOperation : kStatusZeroDivide, FailingOperation::Division);
    return Extended{};
  }
  if (dividend.significand == 0) return Extended{};
#if HELLO_WIDE_ARITHMETIC
  // A 64-bit machine in a build made for speed, not size: the first 64 of the
  // 66 quotient bits come from dividend x 2^63 at once (two digits of 32 bits),
  // the last two and the remainder from the rounds of the long division below,
  // so the quotient and the sticky bit are the same, bit for bit.
  uint64_t remainder = 0;
  Wide quotient{0, DivideByNormalised(dividend.significand >> 1, dividend.significand << 63, divisor.significand,
                                      remainder)};
  for (int round = 0; round < 2; ++round) {
    const bool carry = (remainder >> 63) != 0;  // the remainder's 65th bit, once doubled
    remainder <<= 1;
    const bool bit = carry || remainder >= divisor.significand;
    if (bit) remainder -= divisor.significand;
    quotient.high = (quotient.high << 1) | (quotient.low >> 63);
    quotient.low = (quotient.low << 1) | (bit ? 1 : 0);
  }
  return Round(dividend.negative != divisor.negative, quotient, dividend.exponent - divisor.exponent - 65,
               remainder != 0);
#else
  // Long division, one quotient bit a round, shifted in from the bottom: 66
  // bits give the 64 kept, a rounding bit and room for a quotient below 1; the
  // remainder becomes the sticky bit. Once the remainder is 0 the bits left are
  // 0 too, so an exact quotient (the record count of a whole file) ends early,
  // with the bits it has, each round not made one power of 2 fewer.
  uint64_t remainder = dividend.significand;
  bool carry = false;  // the remainder's 65th bit
  Wide quotient;
  int rounds = 0;
  do {
    const bool bit = carry || remainder >= divisor.significand;
    if (bit) remainder -= divisor.significand;
    quotient.high = (quotient.high << 1) | (quotient.low >> 63);
    quotient.low = (quotient.low << 1) | (bit ? 1 : 0);
    carry = (remainder >> 63) != 0;
    remainder <<= 1;
    ++rounds;
  } while (rounds < 66 && (remainder != 0 || carry));
  const int32_t exponent = dividend.exponent - divisor.exponent - rounds + 1;
  return Round(dividend.negative != divisor.negative, quotient, exponent, remainder != 0 || carry);
#endif
}

Extended FloorReal(const Extended& value) {
  if (value.significand == 0 || value.exponent >= 0) return value;
  const int64_t fractionBits = -static_cast<int64_t>(value.exponent);
  if (fractionBits >= 64) {  // 0 < |value| < 1
    return value.negative ? ExtendedFromInteger(-1) : Extended{};
  }
  const uint64_t fractionMask = (uint64_t{1} << fractionBits) - 1;
  const bool hasFraction = (value.significand & fractionMask) != 0;
  const uint64_t whole = value.significand >> fractionBits;
  Extended result = Exact(value.negative, whole, 0);
  if (hasFraction && value.negative) result = Add(result, ExtendedFromInteger(-1));
  return result;
}

int Compare(const Extended& a, const Extended& b) {
  const bool aZero = a.significand == 0, bZero = b.significand == 0;
  if (aZero && bZero) return 0;
  const int aSign = aZero ? 0 : (a.negative ? -1 : 1);
  const int bSign = bZero ? 0 : (b.negative ? -1 : 1);
  if (aSign != bSign) return aSign < bSign ? -1 : 1;
  const int magnitude = CompareMagnitude(a, b);
  return aSign < 0 ? -magnitude : magnitude;
}

Single RoundToSingle(const Extended& value) {
  Single result;
  const uint32_t sign = value.negative ? 0x80000000u : 0;
  if (value.significand == 0) {
    result.bits = sign;
    return result;
  }
  // The biased exponent of the leading bit, and how many low bits the single
  // drops: 64 - 24 for a normal single, more for a denormal, which keeps fewer.
  int64_t biased = static_cast<int64_t>(value.exponent) + 63 + 127;
  uint64_t kept = ShiftRightRounded(value.significand, biased <= 0 ? 41 - biased : 40);
  if (biased <= 0) {
    // Denormal (or rounded up into the smallest normal, which the encoding carries).
    result.bits = sign | static_cast<uint32_t>(kept);
    return result;
  }
  if (kept == (uint64_t{1} << 24)) {
    kept >>= 1;
    ++biased;
  }
  if (biased >= 0xFF) {
    Signal(kStatusOverflow, FailingOperation::Other);
    result.bits = sign | 0x7F800000u;
    return result;
  }
  result.bits = sign | (static_cast<uint32_t>(biased) << 23) | (static_cast<uint32_t>(kept) & 0x7FFFFF);
  return result;
}

int32_t RoundToInt32(const Extended& value) {
  constexpr int32_t kIntegerIndefinite = static_cast<int32_t>(0x80000000u);
  if (value.significand == 0) return 0;
  if (value.exponent >= 0) {
    Signal(kStatusInvalidOperation, FailingOperation::IntegerStore);  // at least 2^63
    return kIntegerIndefinite;
  }
  const uint64_t magnitude = ShiftRightRounded(value.significand, -static_cast<int64_t>(value.exponent));
  const uint64_t limit = value.negative ? uint64_t{0x80000000u} : uint64_t{0x7FFFFFFFu};
  if (magnitude > limit) {
    Signal(kStatusInvalidOperation, FailingOperation::IntegerStore);
    return kIntegerIndefinite;
  }
  return value.negative ? static_cast<int32_t>(uint32_t{0} - static_cast<uint32_t>(magnitude))
                        : static_cast<int32_t>(magnitude);
}
