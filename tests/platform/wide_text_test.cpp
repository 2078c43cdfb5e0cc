// UTF-8 and UTF-16 each into the other: every length of UTF-8 character and
// its bounds, surrogate pairs, surrogates without their pair (which must come
// back as they were), bytes that are not UTF-8, and a room too small.
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Utf8FromWide;
using platform::WideFromUtf8;

// Converts in two passes: the first call, with no room, only gives the count of units, and the
// second fills a string of exactly that size. A wrong count thus shows as a wrong length in the
// comparison.
std::u16string Wide(const std::string& text) {
  std::u16string wide(WideFromUtf8(text.data(), text.size(), nullptr, 0), u'\0');
  WideFromUtf8(text.data(), text.size(), wide.data(), wide.size());
  return wide;
}

// The same two passes the other way, where the count is of bytes: the single unit 0x20AC measures
// 3.
std::string Utf8(const std::u16string& wide) {
  std::string text(Utf8FromWide(wide.data(), wide.size(), nullptr, 0), '\0');
  Utf8FromWide(wide.data(), wide.size(), text.data(), text.size());
  return text;
}

// A pair that must hold in both directions; text that comes back changed belongs in NotUtf8. The
// name becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits or underscores.
struct BothWays {
  std::string name;
  std::string utf8;
  std::u16string utf16;
};

class WideText : public ::testing::TestWithParam<BothWays> {};

TEST_P(WideText, ConvertsBothWays) {
  EXPECT_EQ(Wide(GetParam().utf8), GetParam().utf16);
  // Starts from the table's UTF-16, not from the result above, so that errors in the two
  // directions cannot cancel out.
  EXPECT_EQ(Utf8(GetParam().utf16), GetParam().utf8);
}

// A surrogate alone takes the three-byte form: 0xDC00 is ED B0 80. In TwoHighSurrogates the first
// 0xD800 has no low half after it and becomes ED A0 80, while the second pairs with 0xDC00 to make
// U+10000, F0 90 80 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideText,
    ::testing::Values(
        BothWays{"Empty", "", u""}, BothWays{"Ascii", "message.txt", u"message.txt"},
        BothWays{"LastOfOneByte", "\x7F", u"\x007F"}, BothWays{"FirstOfTwoBytes", "\xC2\x80", u"\x0080"},
        BothWays{"TwoBytes", "t\xC3\xB6tet", u"t\x00F6tet"}, BothWays{"LastOfTwoBytes", "\xDF\xBF", u"\x07FF"},
        BothWays{"FirstOfThreeBytes", "\xE0\xA0\x80", u"\x0800"},
        BothWays{"Cyrillic", "\xD0\x9C\xD0\xB8\xD1\x80", u"\x041C\x0438\x0440"},
        BothWays{"EuroSign", "\xE2\x82\xAC", u"\x20AC"}, BothWays{"LastOfThreeBytes", "\xEF\xBF\xBF", u"\xFFFF"},
        BothWays{"FourBytesAsAPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        BothWays{"FirstOfFourBytes", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
        BothWays{"LastCharacter", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        BothWays{"HighSurrogateAlone", std::string("\xED\xA0\x80") + "x", std::u16string(u"\xD800") + u"x"},
        BothWays{"HighSurrogateAtTheEnd", "a\xED\xAF\xBF", std::u16string(u"a") + u"\xDBFF"},
        BothWays{"LowSurrogateAlone", "\xED\xB0\x80\xED\xBF\xBF", std::u16string(u"\xDC00\xDFFF")},
        BothWays{"TwoHighSurrogates", "\xED\xA0\x80\xF0\x90\x80\x80", std::u16string(u"\xD800") + u"\xD800\xDC00"}),
    [](const auto& test) { return test.param.name; });

// Checked in one direction only: U+FFFD does not tell which byte it replaced.
struct NotUtf8 {
  std::string name;
  std::string bytes;
  std::u16string utf16;
};

class WideTextOfBytes : public ::testing::TestWithParam<NotUtf8> {};

TEST_P(WideTextOfBytes, GivesAReplacementForEachByteThatIsNotUtf8) {
  EXPECT_EQ(Wide(GetParam().bytes), GetParam().utf16);
}

// The overlong C0 AF would otherwise decode to 0x2F, and F4 90 80 80 to 0x110000, one past the
// last character. "a\x80" and "b" are separate literals because a hex escape takes in every hex
// digit after it, and b is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextOfBytes,
    ::testing::Values(NotUtf8{"LoneContinuation",
                              "a\x80"
                              "b",
                              u"a\xFFFD"
                              u"b"},
                      NotUtf8{"OverlongTwoBytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
                      NotUtf8{"OverlongThreeBytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
                      NotUtf8{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
                      NotUtf8{"BeyondTheLastCharacter", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
                      NotUtf8{"LeadOfNoCharacter", "\xF5\x80", u"\xFFFD\xFFFD"},
                      NotUtf8{"CutShort", "\xE2\x82", u"\xFFFD\xFFFD"},
                      NotUtf8{"CutByAnotherCharacter", "\xC3x",
                              u"\xFFFD"
                              u"x"},
                      NotUtf8{"CutAtTheEndOfFourBytes", "\xF0\x9F\x98", u"\xFFFD\xFFFD\xFFFD"}),
    [](const auto& test) { return test.param.name; });

// Only the bytes given are read: a character cut short by the length is
// not UTF-8, whatever follows it.
TEST(WideTextLength, ReadsNoFurtherThanTheLength) {
  char16_t wide[3] = {};
  // Reading the third byte would give one unit, 0x20AC, instead of two replacements.
  EXPECT_EQ(WideFromUtf8("\xE2\x82\xAC", 2, wide, 3), 2u);
  EXPECT_EQ(wide[0], u'\xFFFD');
  EXPECT_EQ(wide[1], u'\xFFFD');
  EXPECT_EQ(WideFromUtf8("a\xE2\x82\xAC", 3, wide, 3), 3u);
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[2], u'\xFFFD');
}

// The count is of all the units; only those that fit are written.
TEST(WideTextRoom, CountsAllAndWritesWhatFits) {
  char16_t wide[3] = {u'-', u'-', u'-'};
  // The first character takes one unit and the second a pair, three in all; a room of two ends
  // inside the pair, so its high half is written alone and the dash after it must survive.
  EXPECT_EQ(WideFromUtf8("\xC3\xA9\xF0\x9F\x98\x80", 6, wide, 2), 3u);
  EXPECT_EQ(wide[0], u'\x00E9');
  EXPECT_EQ(wide[1], u'\xD83D');
  EXPECT_EQ(wide[2], u'-');
  char text[4] = {'-', '-', '-', '-'};
  // Bytes are cut the same way: two of the three are written, even though they are no whole
  // character.
  EXPECT_EQ(Utf8FromWide(u"\x20AC", 1, text, 2), 3u);
  // The length is given because the array has no ending zero.
  EXPECT_EQ(std::string(text, 4), "\xE2\x82--");
}

}  // namespace
