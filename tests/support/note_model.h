// What one run of hello must write, worked out from the rules of the note and
// nothing else: the greeting of the day period, the tick count, the seed, the
// draw and the record number in exact integer arithmetic.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace note_model {

// An exact unsigned number of 128 bits, in two 64-bit halves: the products of
// the model are wider than 64 bits, and 32-bit machines have no wider integer.
struct Wide {
  uint64_t high = 0;
  uint64_t low = 0;
};

// a x b, exactly.
inline Wide Multiply(uint64_t a, uint32_t b) {
  const uint64_t lowPart = (a & 0xFFFFFFFFu) * b;  // below 2^64
  const uint64_t highPart = (a >> 32) * b;         // below 2^64, counted from bit 32
  Wide product;
  product.low = lowPart + (highPart << 32);
  product.high = (highPart >> 32) + (product.low < lowPart ? 1 : 0);
  return product;
}

inline bool Bit(const Wide& value, int index) {
  return ((index >= 64 ? value.high >> (index - 64) : value.low >> index) & 1) != 0;
}

// The number of bits up to the highest one set (0 for zero).
inline int BitLength(const Wide& value) {
  int bits = 128;
  while (bits > 0 && !Bit(value, bits - 1)) --bits;
  return bits;
}

// Whether any of the `count` lowest bits is set.
inline bool AnyLowBit(const Wide& value, int count) {
  for (int index = 0; index < count; ++index) {
    if (Bit(value, index)) return true;
  }
  return false;
}

// value >> shift, for shifts from 0 to 127.
inline Wide ShiftRight(const Wide& value, int shift) {
  if (shift == 0) return value;
  Wide result;
  if (shift >= 64) {
    result.low = value.high >> (shift - 64);
  } else {
    result.low = (value.low >> shift) | (value.high << (64 - shift));
    result.high = value.high >> shift;
  }
  return result;
}

// The greeting for the clock number 100 x hour + minute.
inline std::string Greeting(int hour, int minute) {
  const int clock = hour * 100 + minute;
  if (clock < 300 || clock >= 2100) return "GOOD NIGHT ! :";
  if (clock < 800) return "GOOD MORNING ! :";
  if (clock < 1500) return "GOOD DAY ! :";
  return "GOOD EVENING ! :";
}

// Whole ticks of 65,536 / 1,193,180 s since midnight.
inline uint32_t TickCount(int hour, int minute, int second, int microsecond) {
  const int64_t micros = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000000 + microsecond;
  return static_cast<uint32_t>(micros * 1193180 / (int64_t{65536} * 1000000));
}

// The tick count times the tick period (the double 0x3FAC1F31BA31008B), the
// exact product rounded once to single precision (to nearest, ties to even),
// taken as its 32-bit encoding.
inline uint32_t SeedBits(uint32_t ticks) {
  constexpr uint64_t kPeriodBits = 0x3FAC1F31BA31008Bu;
  const uint64_t significand = (kPeriodBits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = static_cast<int>((kPeriodBits >> 52) & 0x7FF) - 1075;  // period = significand x 2^exponent
  const Wide product = Multiply(significand, ticks);
  const int bits = BitLength(product);
  if (bits == 0) return 0;
  int shift = bits > 24 ? bits - 24 : 0;
  uint64_t kept = ShiftRight(product, shift).low;  // 24 bits
  if (shift > 0) {
    // Above half of the last place kept, or just half with an odd place kept.
    const bool half = Bit(product, shift - 1);
    const bool belowHalf = AnyLowBit(product, shift - 1);
    if (half && (belowHalf || (kept & 1) != 0)) ++kept;
    if (kept == (uint64_t{1} << 24)) {
      kept >>= 1;
      ++shift;
    }
  }
  const float seed = ldexpf(static_cast<float>(static_cast<uint32_t>(kept)), exponent + shift);
  uint32_t encoding = 0;
  memcpy(&encoding, &seed, sizeof encoding);
  return encoding;
}

// One step of the generator from the seed: the 31-bit draw s.
inline uint32_t Draw(uint32_t ticks) {
  const uint32_t state = SeedBits(ticks) * 134775813u + 1u;
  return state >> 1;
}

// The record count: the file length / 80 as a single.
inline float RecordCount(uint64_t fileLength) { return static_cast<float>(static_cast<double>(fileLength) / 80.0); }

// floor(s x N / 2^31) + 1, exactly.
inline uint64_t RecordNumber(uint32_t draw, float count) {
  if (count == 0.0f) return 1;
  int exponent = 0;
  const float fraction = frexpf(count, &exponent);  // count = fraction x 2^exponent
  const uint32_t significand = static_cast<uint32_t>(ldexpf(fraction, 24));
  const int scale = exponent - 24 - 31;  // s x count / 2^31 = s x significand x 2^scale
  // The product is below 2^55 (31 bits by 24); the scale is negative for every
  // record count below 2^54, so the whole part fits.
  const uint64_t product = uint64_t{draw} * significand;
  const uint64_t whole = scale >= 0 ? product << scale : product >> -scale;
  return whole + 1;
}

// The 80 bytes of record `number` of a file with the given contents.
inline std::string RecordBytes(const std::string& contents, uint64_t number) {
  std::string record(80, '\0');
  const uint64_t start = (number - 1) * 80;
  for (uint64_t index = 0; index < 80 && start + index < contents.size(); ++index) {
    record[static_cast<size_t>(index)] = contents[static_cast<size_t>(start + index)];  // below contents.size()
  }
  return record;
}

// The whole note: greeting, record, one blank; each line ends CR LF.
inline std::string Note(const std::string& greeting, const std::string& record) {
  return greeting + "\r\n" + record + "\r\n" + " \r\n";
}

}  // namespace note_model
