// One character of UTF-8 text, as the Windows backend's name conversion and
// the message file tool read it.
// No operating system here, and no C library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// Every answer names both fields.
struct Utf8Character {
  char32_t value;
  size_t lengthBytes;  // 0 when the bytes are not UTF-8
};
constexpr Utf8Character kNotUtf8{0, 0};

// The forms of a character of two to four bytes: the bits of its lead byte
// and the least value it may encode (a smaller one is an overlong form).
struct Utf8Form {
  size_t lengthBytes;
  uint8_t leadBits;
  char32_t least;
};

constexpr Utf8Form FormOfLead(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x1F, 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, 0x0F, 0x800};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, 0x07, 0x10000};
  return {};
}

// The character that the `availableBytes` bytes at `bytes` begin with (at
// least one). Not UTF-8: a byte that begins no character, a sequence cut
// short, an overlong form, a value past U+10FFFF. A surrogate's three bytes
// (ED A0 80 to ED BF BF) give its value: a reader of text refuses it, a
// reader of names takes it.
inline Utf8Character DecodeUtf8Character(const uint8_t* bytes, size_t availableBytes) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  const Utf8Form form = FormOfLead(lead);
  if (form.lengthBytes == 0 || form.lengthBytes > availableBytes) return kNotUtf8;
  char32_t value = lead & form.leadBits;
  for (size_t index = 1; index < form.lengthBytes; ++index) {
    if ((bytes[index] & 0xC0) != 0x80) return kNotUtf8;
    value = (value << 6) | (bytes[index] & 0x3Fu);
  }
  if (value < form.least || value > 0x10FFFF) return kNotUtf8;
  return {value, form.lengthBytes};
}

}  // namespace platform
