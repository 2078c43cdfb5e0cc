// UTF-8 and UTF-16, a character at a time. No Win32 call, no C runtime.
#include "platform/windows/wide_text.h"

#include <stdint.h>

#include "platform/common/utf8_character.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

// The value of the character at `text` and its length in bytes: one byte of
// U+FFFD where the bytes are not UTF-8. A surrogate's three bytes are taken.
char32_t Decode(const uint8_t* text, size_t lengthBytes, size_t& length) {
  const Utf8Character character = DecodeUtf8Character(text, lengthBytes);
  length = character.lengthBytes == 0 ? 1 : character.lengthBytes;
  return character.lengthBytes == 0 ? kReplacement : character.value;
}

// Puts `unit` at `at` when there is room, and counts it.
template <typename Unit>
void Put(Unit* out, size_t room, size_t& at, uint32_t unit) {
  if (at < room) out[at] = static_cast<Unit>(unit);
  ++at;
}

}  // namespace

size_t WideFromUtf8(const char* text, size_t lengthBytes, char16_t* wide, size_t roomUnits) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t units = 0;
  for (size_t at = 0; at < lengthBytes;) {
    size_t length = 0;
    const char32_t value = Decode(bytes + at, lengthBytes - at, length);
    at += length;
    if (value < kFirstSupplementary) {
      Put(wide, roomUnits, units, value);
    } else {
      Put(wide, roomUnits, units, kFirstSurrogate + ((value - kFirstSupplementary) >> 10));
      Put(wide, roomUnits, units, kFirstLowSurrogate + ((value - kFirstSupplementary) & 0x3FF));
    }
  }
  return units;
}

size_t Utf8FromWide(const char16_t* wide, size_t lengthUnits, char* text, size_t roomBytes) {
  size_t bytes = 0;
  for (size_t at = 0; at < lengthUnits; ++at) {
    char32_t value = wide[at];
    const bool high = value >= kFirstSurrogate && value < kFirstLowSurrogate;
    if (high && at + 1 < lengthUnits && wide[at + 1] >= kFirstLowSurrogate && wide[at + 1] <= kLastSurrogate) {
      value = kFirstSupplementary + ((value - kFirstSurrogate) << 10) + (wide[++at] - kFirstLowSurrogate);
    }
    if (value < 0x80) {
      Put(text, roomBytes, bytes, value);
    } else if (value < 0x800) {
      Put(text, roomBytes, bytes, 0xC0 | (value >> 6));
      Put(text, roomBytes, bytes, 0x80 | (value & 0x3F));
    } else if (value < kFirstSupplementary) {
      Put(text, roomBytes, bytes, 0xE0 | (value >> 12));
      Put(text, roomBytes, bytes, 0x80 | ((value >> 6) & 0x3F));
      Put(text, roomBytes, bytes, 0x80 | (value & 0x3F));
    } else {
      Put(text, roomBytes, bytes, 0xF0 | (value >> 18));
      Put(text, roomBytes, bytes, 0x80 | ((value >> 12) & 0x3F));
      Put(text, roomBytes, bytes, 0x80 | ((value >> 6) & 0x3F));
      Put(text, roomBytes, bytes, 0x80 | (value & 0x3F));
    }
  }
  return bytes;
}

}  // namespace platform
