// The text operations of the clock number and their argument faults.
#include "greeting/text_operations.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"
#include "tests/support/core_calls.h"
#include "tests/support/sim_fixture.h"

namespace {

// Each test calls the text operations inside RunInRun and checks the outcome after it returns:
// results through variables captured by reference, faults through the exit code in sim::Pc().
class TextOperationsTest : public SimTest {};

TEST_F(TextOperationsTest, LeftMidAndJoinTakeTheirParts) {
  // Plain strings outlive the run, whereas the Text values are released before it ends, so each
  // result is copied out with StringOf first.
  std::string left, all, mid, beyond, farBeyond, tail, joined, oneCharacter;
  const std::string clockBytes = "09:05:07 and the bytes after the text";
  RunInRun([&] {
    // Only the first 8 bytes become the text, so a count of 20 below must stop at "09:05:07" and
    // not run on into the bytes behind it.
    const Text clock = ShowBytes(reinterpret_cast<const uint8_t*>(clockBytes.data()), 8);
    // Positions count from 1: position 4 with count 2 gives "05". Position 9 is just past the end
    // and 11 further out, and both give an empty text; position 7 with count 5 is cut to "07".
    Text parts[] = {TextLeft(clock, 2),   TextLeft(clock, 20),   TextMid(clock, 4, 2),
                    TextMid(clock, 9, 2), TextMid(clock, 11, 2), TextMid(clock, 7, 5)};
    left = StringOf(parts[0]);
    all = StringOf(parts[1]);
    mid = StringOf(parts[2]);
    beyond = StringOf(parts[3]);
    farBeyond = StringOf(parts[4]);
    tail = StringOf(parts[5]);
    // The joined text is released on its own, and its two operands stay in parts until the loop at
    // the end.
    Text join = TextJoin(parts[0], parts[2]);
    joined = StringOf(join);
    ReleaseText(join);
    Text first = TextLeft(clock, 1);
    Text one = TextJoin(parts[3], first);  // nothing and one character
    oneCharacter = StringOf(one);
    ReleaseText(one);
    ReleaseText(first);
    for (Text& part : parts) ReleaseText(part);
  });
  EXPECT_EQ(left, "09");
  EXPECT_EQ(all, "09:05:07");
  EXPECT_EQ(mid, "05");
  EXPECT_EQ(beyond, "");
  EXPECT_EQ(farBeyond, "");
  EXPECT_EQ(tail, "07");
  EXPECT_EQ(joined, "0905");
  EXPECT_EQ(oneCharacter, "0");
}

TEST_F(TextOperationsTest, ArgumentFaultsRaiseTheirErrors) {
  // Two halves make 32,768 characters, one over the limit; dropping one character gives 32,767,
  // which fits.
  const std::string half(16384, 'x');
  const struct {
    const char* description;
    std::function<void()> call;
    // 0 stands for a call that raises no error.
    uint8_t error;
  } cases[] = {
      {"TextLeft with a negative count", [] { TextLeft(TextOf("abc"), -1); }, 5},
      {"TextMid from position 0", [] { TextMid(TextOf("abc"), 0, 1); }, 5},
      {"TextMid with a negative count", [] { TextMid(TextOf("abc"), 1, -1); }, 5},
      {"TextMid from position 1 with a count of 0 is valid", [] { TextMid(TextOf("abc"), 1, 0); }, 0},
      {"TextLeft with a count of 0 is valid", [] { TextLeft(TextOf("abc"), 0); }, 0},
      {"TextJoin of 32,768 characters", [&half] { TextJoin(TextOf(half), TextOf(half)); }, 15},
      {"TextJoin of 32,767 characters fits", [&half] { TextJoin(TextOf(half), TextOf(half.substr(1))); }, 0},
  };
  for (const auto& c : cases) {
    // A fresh machine for each case keeps one case's exit code out of the next.
    sim::ResetPc();
    RunInRun(c.call);
    EXPECT_EQ(sim::Pc().exitCode, c.error) << c.description;
  }
}

TEST_F(TextOperationsTest, TextToNumberReadsDecimalDigits) {
  const struct {
    std::string text;
    // Not compared for the 20-digit text, whose value exceeds int64_t.
    int64_t value;
  } cases[] = {{"0905", 905}, {"0000", 0}, {"2359", 2359}, {"", 0}, {"12:30", 12}, {"18446744073709551615", 0}};
  for (const auto& c : cases) {
    Extended value;
    RunInRun([&] { value = TextToNumber(TextOf(c.text)); });
    if (c.text.size() < 19) {
      EXPECT_EQ(Compare(value, ExtendedFromInteger(c.value)), 0) << c.text;
    } else {
      // 2^64 - 1 still fits the 64-bit significand exactly.
      EXPECT_EQ(value.significand, UINT64_MAX) << c.text;
      EXPECT_EQ(value.exponent, 0) << c.text;
    }
  }
}

TEST_F(TextOperationsTest, ResultsComeFromStringMemory) {
  // With string memory full, a clock reading cannot get its 8 bytes.
  sim::Pc().memoryBytes = 37072;
  RunInRun([] { TextLeft(TextOf("09:05:07"), 2); });
  EXPECT_EQ(sim::Pc().exitCode, 14);
}

}  // namespace
