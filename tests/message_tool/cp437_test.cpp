// Code page 437 as the DOS display shows it: ASCII stands for itself, each
// byte from 80h has a character of its own that comes back to that byte, and
// the bytes the display shows as symbols or blanks show so.
#include "message_tool/cp437.h"

#include <gtest/gtest.h>

namespace {

using message_tool::Cp437Byte;
using message_tool::Cp437Character;
using message_tool::EncodeUtf8;

TEST(Cp437, AsciiIsItself) {
  for (uint32_t byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(Cp437Character(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte)) << byte;
    EXPECT_EQ(Cp437Byte(byte), std::optional<uint8_t>(static_cast<uint8_t>(byte))) << byte;
  }
}

TEST(Cp437, EachHighByteComesBackFromItsCharacter) {
  for (uint32_t byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t character = Cp437Character(static_cast<uint8_t>(byte));
    EXPECT_GE(character, 0xA0u) << byte;
    EXPECT_EQ(Cp437Byte(character), std::optional<uint8_t>(static_cast<uint8_t>(byte))) << byte;
  }
}

// Characters of the code page's chart: letters, a shade, the symbols of the
// control bytes, the house of 7Fh, the blank of 00h and the no-break space.
TEST(Cp437, ShowsTheChartsCharacters) {
  const struct {
    uint8_t byte;
    char32_t character;
  } chart[] = {{0x00, 0x0020}, {0x01, 0x263A}, {0x09, 0x25CB}, {0x1F, 0x25BC}, {0x7F, 0x2302}, {0x80, 0x00C7},
               {0x81, 0x00FC}, {0xB0, 0x2591}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const auto& entry : chart) EXPECT_EQ(Cp437Character(entry.byte), entry.character) << int{entry.byte};
}

TEST(Cp437, HasNoByteForACharacterItLacks) {
  for (const char32_t character :
       {char32_t{0x0080}, char32_t{0x009F}, char32_t{0x20AC}, char32_t{0x2013}, char32_t{0x0100}, char32_t{0x1F600}}) {
    EXPECT_EQ(Cp437Byte(character), std::nullopt) << static_cast<uint32_t>(character);
  }
}

// UTF-8 of each length, at the bounds between them.
TEST(Utf8, EncodesEachLength) {
  const struct {
    char32_t character;
    const char* utf8;
  } cases[] = {{0x41, "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0xFFFF, "\xEF\xBF\xBF"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& test : cases) EXPECT_EQ(EncodeUtf8(test.character), test.utf8) << uint32_t{test.character};
}

}  // namespace
