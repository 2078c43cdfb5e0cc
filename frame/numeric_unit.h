// The numeric unit: extended-precision and single-precision reals, worked exactly
// in integers.
//
// Extended reals have a 64-bit significand and round to nearest, ties to even,
// as the numeric unit does in its standard mode; singles are IEEE 754 binary32
// encodings. Because the arithmetic is done in integers it gives the same bits on
// every machine, with or without a coprocessor. An invalid operation, a division
// by zero and an overflow are unmasked exceptions (control word 0332h): each goes
// to the numeric exception handler, which leaves a pending numeric error for the
// next numeric check.
#pragma once

#include <stdint.h>

// value = (negative ? -1 : 1) * significand * 2^exponent. A non-zero significand
// always has bit 63 set; zero has significand 0.
struct Extended {
  bool negative = false;
  uint64_t significand = 0;
  int32_t exponent = 0;
};

struct Single {
  uint32_t bits = 0;  // sign in bit 31, exponent in bits 30 to 23, fraction below
};

// The control word of the standard mode, and the bits of it that come from the
// coprocessor itself (bit 6 and bits 13 to 15).
constexpr uint16_t kStandardControlWord = 0x0332;
constexpr uint16_t kBaseControlMask = 0xE040;

// Status flags of an unmasked exception, as the coprocessor sets them.
constexpr uint16_t kStatusInvalidOperation = 0x0001;
constexpr uint16_t kStatusZeroDivide = 0x0004;
constexpr uint16_t kStatusOverflow = 0x0008;

enum class FailingOperation : uint8_t { Other, IntegerStore, Division };

// What the numeric exception handler is given about a failure.
struct NumericEnvironment {
  uint16_t controlWord = 0;
  uint16_t statusWord = 0;
  FailingOperation operation = FailingOperation::Other;
};

// Numeric-unit mode, set by StartUp (coprocessor decision) and BeginRun.
void SetNumericUnitProfile(bool coprocessorPresent, uint16_t baseControlBits);
bool CoprocessorPresent();
uint16_t NumericControlWord();
// Initialises the numeric unit and loads 0332h with the base control bits.
void ResetNumericUnit();
// Waits until the coprocessor (when there is one) has finished its work.
void WaitForNumericUnit();

Extended ExtendedFromInteger(int64_t value);
Extended ExtendedFromSingle(Single value);
Extended ExtendedFromDoubleBits(uint64_t bits);  // an IEEE 754 binary64 encoding

Extended Add(const Extended& a, const Extended& b);
Extended Multiply(const Extended& a, const Extended& b);
Extended Divide(const Extended& dividend, const Extended& divisor);
Extended FloorReal(const Extended& value);
// -1, 0 or 1 as a is below, equal to or above b; exact.
int Compare(const Extended& a, const Extended& b);

// Stores as a single, rounded to nearest, ties to even (overflow signalled).
Single RoundToSingle(const Extended& value);
// Stores as a signed 32-bit integer, rounded to nearest, ties to even; outside
// the range it signals an invalid integer store and gives the integer indefinite.
int32_t RoundToInt32(const Extended& value);
