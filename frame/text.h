// Texts: runs of 8-bit characters, positions counted from 1, shorter than 32,768.
//
// A text either points at the program's text constants, owns a block of string
// memory, or is bound to a slice of a channel's record buffer (then it owns no
// bytes and always shows what the buffer holds). Bound texts are chained through
// `nextBound` so that closing a channel can find them and give each its own copy.
#pragma once

#include <stdint.h>

constexpr uint16_t kLongestTextBytes = 32767;

// Upper case as DOS names and settings use it: only a to z change.
constexpr uint8_t AsciiUpperCase(uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - 'a' + 'A') : byte;
}

struct Text {
  const uint8_t* bytes = nullptr;
  uint16_t length = 0;
  bool owned = false;  // `bytes` is a block of string memory that this text releases
  bool bound = false;  // `bytes` is a slice of a record buffer
  Text* nextBound = nullptr;
};

// A text that shows `length` bytes held elsewhere (a constant, a literal).
constexpr Text ShowBytes(const uint8_t* bytes, uint16_t length) {
  Text text;
  text.bytes = bytes;
  text.length = length;
  return text;
}

// Gives back the string memory of an owned text and leaves the empty text.
void ReleaseText(Text& text);
