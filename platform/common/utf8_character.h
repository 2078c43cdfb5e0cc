// One character of UTF-8 text, as the Windows backend's name conversion and
// the message file tool read it.
// No operating system here, and no C library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

struct Utf8Character {
  char32_t value = 0;
  size_t lengthBytes = 0;  // 0 when the bytes are not UTF-8
};

// The character that the `availableBytes` bytes at `bytes` begin with (at
// least one). Not UTF-8: a byte that begins no character, a sequence cut
// short, an overlong form, a value past U+10FFFF. A surrogate's three bytes
// (ED A0 80 to ED BF BF) give its value: a reader of text refuses it, a
// reader of names takes it.
inline Utf8Character DecodeUtf8Character(const uint8_t* bytes, size_t availableBytes) {
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return {};
  }
  if (length > availableBytes) return {};
  for (size_t index = 1; index < length; ++index) {
    if ((bytes[index] & 0xC0) != 0x80) return {};
    value = (value << 6) | (bytes[index] & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF) return {};
  return {value, length};
}

}  // namespace platform
