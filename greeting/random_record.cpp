// Seeding, drawing and the record number, worked in the numeric unit's exact
// extended arithmetic.
#include "greeting/random_record.h"

#include "frame/run_state.h"
#include "platform/platform.h"

Single RecordCountFromLength(const Extended& fileLength) {
  return RoundToSingle(Divide(fileLength, ExtendedFromInteger(kRecordLengthBytes)));
}

Extended SecondsSinceMidnight() {
  const uint32_t ticks = platform::ReadTickCount();
  return Multiply(ExtendedFromInteger(ticks), ExtendedFromDoubleBits(kTickPeriodBits));
}

// The single's bit pattern, not its numeric value, becomes the state: 1.0 second gives 0x3F800000.
void SeedRandom(const Extended& seconds) { gRun.randomState = RoundToSingle(seconds).bits; }

Extended NextRandom() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  gRun.randomState = gRun.randomState * kRandomMultiplier + kRandomIncrement;
  const uint32_t output = gRun.randomState >> 1;
  Extended random = ExtendedFromInteger(output);
  // Lowering the exponent divides by 2^31, so r stays below 1. A zero has nothing to scale and
  // must keep the exponent of zero.
  if (random.significand != 0) random.exponent -= 31;  // x 2^-31, exact
  return random;
}

Extended RecordNumber(Single recordCount, const Extended& random) {
  const Extended ten = ExtendedFromInteger(10);
  const Extended scaled = Multiply(ExtendedFromSingle(recordCount), ten);
  const Extended product = Multiply(random, scaled);
  const Extended quotient = Divide(product, ten);
  // With N = 2.5 and r near 0.9 the quotient is about 2.25, so the record is 3, the short last
  // one.
  return Add(FloorReal(quotient), ExtendedFromInteger(1));
}
