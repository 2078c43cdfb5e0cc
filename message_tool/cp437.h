// Code page 437, the character set of the DOS display: its characters as
// Unicode code points, and UTF-8 text decoded one character at a time.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

namespace message_tool {

// The character the DOS display shows for `byte` (00h and 20h as a blank,
// 01h to 1Fh and 7Fh as their symbols).
char32_t Cp437Character(uint8_t byte);

// The byte of code page 437 for a character, when the code page has it.
// Characters below 80h are their own bytes.
std::optional<uint8_t> Cp437Byte(char32_t character);

// The plain ASCII form of the common punctuation that code page 437 lacks:
// the en and em dash, the curly single and double quotes and the ellipsis;
// nullptr for every other character.
const char* PlainPunctuation(char32_t character);

// Whether `byte` continues a UTF-8 character (10xxxxxx) rather than begins one.
inline bool IsContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// One character of UTF-8 text starting at `at`: its code point and length, or
// nothing when the bytes there are not well-formed UTF-8.
struct DecodedCharacter {
  char32_t character{};
  size_t length{};
};
std::optional<DecodedCharacter> DecodeUtf8(std::string_view text, size_t at);

// The UTF-8 form of one code point.
std::string EncodeUtf8(char32_t character);

// "U+20AC" and the character itself, for messages.
std::string DescribeCharacter(char32_t character);

}  // namespace message_tool
