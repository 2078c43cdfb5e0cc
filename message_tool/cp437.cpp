// Code page 437's table and UTF-8 in both directions.
#include "message_tool/cp437.h"

#include <stdio.h>

#include <iterator>

#include "platform/common/utf8_character.h"

namespace message_tool {
namespace {

// 00h to 1Fh as the display shows them (00h is a blank).
// clang-format off
constexpr char16_t kLowCharacters[] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// Cp437Character uses the byte itself as the index, so a lost entry would shift every later
// character and let 1Fh read past the end. This stops the build instead.
static_assert(std::size(kLowCharacters) == 0x20, "a character for each of 00h to 1Fh");
// 7Fh lies between the ranges of the two tables and so needs a constant of its own.
constexpr char16_t kDeleteCharacter = 0x2302;

// 80h to FFh.
constexpr char16_t kHighCharacters[] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
// The position in the table is the byte less 80h, in both directions, so the order of the entries
// matters as much as their number.
static_assert(std::size(kHighCharacters) == 0x80, "a character for each of 80h to FFh");

// Punctuation that text editors put in and the DOS display lacks.
struct PlainRow {
  char32_t character;
  // A string and not one character, since the ellipsis becomes three: a replaced text can grow
  // longer.
  const char* plain;
};
// clang-format on
// clang-format off
constexpr PlainRow kPlainPunctuation[] = {
    {0x2013, "-"},  {0x2014, "-"},  // en dash, em dash
    {0x2018, "'"},  {0x2019, "'"},  // left and right single quotation marks
    {0x201C, "\""}, {0x201D, "\""}, // left and right double quotation marks
    {0x2026, "..."},                // horizontal ellipsis
};
// clang-format on

}  // namespace

// A null result means that the character has no plain form here, not that it is missing from the
// code page.
const char* PlainPunctuation(char32_t character) {
  for (const PlainRow& row : kPlainPunctuation) {
    if (row.character == character) return row.plain;
  }
  return nullptr;
}

char32_t Cp437Character(uint8_t byte) {
  if (byte < 0x20) return kLowCharacters[byte];
  if (byte == 0x7F) return kDeleteCharacter;
  // 20h to 7Eh are the same in ASCII, the code page and Unicode.
  if (byte < 0x80) return byte;
  return kHighCharacters[byte - 0x80];
}

// Not the full reverse of Cp437Character. Characters below 80h pass unchanged, control characters
// included, and only the upper table is searched: U+263A, shown for byte 01h, has no byte here.
// U+00E9 stands at index 2 and gives 82h.
std::optional<uint8_t> Cp437Byte(char32_t character) {
  if (character < 0x80) return static_cast<uint8_t>(character);
  for (size_t index = 0; index < std::size(kHighCharacters); ++index) {
    if (kHighCharacters[index] == character) return static_cast<uint8_t>(0x80 + index);
  }
  return std::nullopt;
}

// `at` must not be past the end of the text, or the unsigned length left would wrap to a huge
// number.
std::optional<DecodedCharacter> DecodeUtf8(std::string_view text, size_t at) {
  const platform::Utf8Character decoded =
      platform::DecodeUtf8Character(reinterpret_cast<const uint8_t*>(text.data()) + at, text.size() - at);
  // Surrogates are no characters of text.
  if (decoded.lengthBytes == 0 || (decoded.value >= 0xD800 && decoded.value <= 0xDFFF)) return std::nullopt;
  // The length tells the caller how many bytes to step over to reach the next character.
  return DecodedCharacter{decoded.value, decoded.lengthBytes};
}

std::string EncodeUtf8(char32_t character) {
  std::string out;
  const auto put = [&](uint32_t value) { out.push_back(static_cast<char>(value)); };
  if (character < 0x80) {
    put(character);
  } else if (character < 0x800) {
    // U+00E9 becomes C3h A9h: the top bits give 3, the low six 29h.
    put(0xC0 | (character >> 6)), put(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    // U+2013 becomes E2h 80h 93h. Surrogates are not refused here, only in DecodeUtf8.
    put(0xE0 | (character >> 12)), put(0x80 | ((character >> 6) & 0x3F)), put(0x80 | (character & 0x3F));
  } else {
    put(0xF0 | (character >> 18)), put(0x80 | ((character >> 12) & 0x3F));
    put(0x80 | ((character >> 6) & 0x3F)), put(0x80 | (character & 0x3F));
  }
  return out;
}

std::string DescribeCharacter(char32_t character) {
  // Room for six digits and the closing zero; shorter codes are padded to four digits, as in
  // U+00E9.
  char code[sizeof "U+10FFFF"];
  snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return std::string(code) + " '" + EncodeUtf8(character) + "'";
}

}  // namespace message_tool
