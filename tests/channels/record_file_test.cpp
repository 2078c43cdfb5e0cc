// Record access: binding texts to the record buffer, the file length, and reading
// records by number, with short and missing records padded with zero bytes.
#include "channels/record_file.h"

#include <gtest/gtest.h>

#include "channels/channel_table.h"
#include "frame/string_memory.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/core_calls.h"
#include "tests/support/real_values.h"
#include "tests/support/sim_fixture.h"

namespace {

class RecordFileTest : public SimTest {
 protected:
  // Opens `bytes` as MESSAGE on channel 2 with record length 80, binds one text to
  // the whole buffer and reads `record`; answers what the text shows.
  static std::string ReadMessageRecord(const std::string& bytes, double record) {
    PutFile("MESSAGE", bytes);
    std::string shown;
    RunInRun([&] {
      OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
      static Text message;
      // The text is static and keeps its state from one call to the next, so each call starts it
      // afresh.
      message = Text{};
      const RecordSlice slice{80, &message};
      BindRecordText(2, &slice, 1);
      ReadRecord(2, ExtendedFromDouble(record));
      shown = StringOf(message);
    });
    return shown;
  }
};

// Fifty consecutive character codes from `first`, repeated. Records of 80 bytes start at places 0,
// 30, 10, 40 and 20 of the pattern, so neighbouring records differ and a read of the wrong one
// shows. The pattern lines up with the records again only after 400 bytes.
std::string Bytes(size_t count, char first) {
  std::string bytes(count, 0);
  for (size_t index = 0; index < count; ++index)
    bytes[index] = static_cast<char>(first + static_cast<char>(index % 50));
  return bytes;
}

// Record n starts at byte (n - 1) * 80. Of 100 bytes, record 2 gets the last 20 and 60 zero bytes.
// The halves tell rounding to even from rounding up, which would make 2.5 into 3, and from cutting
// off, which would make 3.5 into 3. Record 53687091 ends at byte 4294967280, the last record end
// that stays below 2^32.
TEST_F(RecordFileTest, RecordsAreReadWithZeroBytesWhereTheFileHasNone) {
  const std::string hundred = Bytes(100, '!');
  struct Case {
    const char* description;
    std::string file;
    double record;
    std::string expected;
  } cases[] = {
      {"empty file, record 1", "", 1, std::string(80, '\0')},
      {"100 bytes, record 1", hundred, 1, hundred.substr(0, 80)},
      {"100 bytes, short record 2", hundred, 2, hundred.substr(80) + std::string(60, '\0')},
      {"100 bytes, record 3 beyond the end", hundred, 3, std::string(80, '\0')},
      {"2.5 rounds to even 2", hundred + hundred, 2.5, (hundred + hundred).substr(80, 80)},
      {"3.5 rounds to even 4", Bytes(400, 'a'), 3.5, Bytes(400, 'a').substr(240, 80)},
      {"2.4999 rounds to 2", hundred + hundred, 2.4999, (hundred + hundred).substr(80, 80)},
      {"the last valid record", hundred, 53687091, std::string(80, '\0')},
  };
  for (const Case& c : cases) {
    sim::ResetPc();
    EXPECT_EQ(ReadMessageRecord(c.file, c.record), c.expected) << c.description;
    EXPECT_FALSE(sim::Pc().ended) << c.description;
  }
}

TEST_F(RecordFileTest, InvalidRecordNumbersRaiseTheirErrors) {
  // A number that fits a signed 32-bit integer but is no valid record gives 63; one that does not
  // fit gives 6, hence the values just outside -2^31 and 2^31 - 1. 4294967296 / 80 + 1 is
  // 53687092.2, which rounds to 53687092, the first record whose end would pass 2^32.
  const struct {
    double record;
    uint8_t error;
  } cases[] = {{0, 63},           {-1, 63},           {53687092, 63}, {4294967296.0 / 80 + 1, 63},
               {2147483648.0, 6}, {-2147483649.0, 6}, {1e30, 6}};
  for (const auto& c : cases) {
    sim::ResetPc();
    ReadMessageRecord("abc", c.record);
    EXPECT_TRUE(sim::Pc().ended) << c.record;
    EXPECT_EQ(sim::Pc().exitCode, c.error) << c.record;
  }
}

TEST_F(RecordFileTest, AReadIsOnePointerMoveAndOneRead) {
  ReadMessageRecord(Bytes(800, 'a'), 7);
  const auto& requests = sim::Pc().requests;
  size_t read = 0;
  for (size_t index = 0; index < requests.size(); ++index) {
    // Keeps the index of the last read (DOS function 0x3F); the count at the end of the test shows
    // that it is the only one.
    if (requests[index].function == 0x3F) read = index;
  }
  // Besides showing that a read was found, this keeps read - 1 below a valid index.
  ASSERT_GT(read, 0u);
  EXPECT_EQ(requests[read].countOrDistance, 80u);
  // The request right before the read must be the move (0x42), counted from the start of the file
  // (method 0). Record 7 starts at 6 * 80 = 480.
  EXPECT_EQ(requests[read - 1].function, 0x42);
  EXPECT_EQ(requests[read - 1].accessOrMethod, 0);
  EXPECT_EQ(requests[read - 1].countOrDistance, 480u);
  EXPECT_EQ(sim::CountRequests(0x3F), 1u);
}

// Error 54 covers both a channel opened in another mode and a number with no channel at all.
TEST_F(RecordFileTest, ReadRecordNeedsARecordChannel) {
  RunInRun([] {
    OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
    ReadRecord(1, ExtendedFromInteger(1));
  });
  EXPECT_EQ(sim::Pc().exitCode, 54);
  sim::ResetPc();
  RunInRun([] { ReadRecord(9, ExtendedFromInteger(1)); });
  EXPECT_EQ(sim::Pc().exitCode, 54);
}

TEST_F(RecordFileTest, ReadRecordKeepsTheRecordNumberAsPosition) {
  PutFile("MESSAGE", Bytes(400, 'a'));
  int32_t position = 0;
  RunInRun([&position] {
    OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
    ReadRecord(2, ExtendedFromInteger(4));
    // The position is the record number, 4, not the byte offset, which would be 240.
    position = FindChannel(2)->position;
  });
  EXPECT_EQ(position, 4);
}

// The sum of the widths counts, not each width alone: 40 and 41 make 81 and give error 50 on 80
// bytes. Output mode ignores the length it is given and has a record length of 1, so a width of 1
// still fits there.
TEST_F(RecordFileTest, BindingWidthsMustFitTheRecordLength) {
  const struct {
    const char* description;
    std::string mode;
    int16_t recordLength;
    std::vector<uint16_t> widths;
    uint8_t error;
  } cases[] = {
      {"80 on 80", "R", 80, {80}, 0},
      {"81 on 80", "R", 80, {81}, 50},
      {"40 and 40 on 80", "R", 80, {40, 40}, 0},
      {"40 and 41 on 80", "R", 80, {40, 41}, 50},
      {"0 binds an empty text", "R", 80, {0, 80}, 0},
      {"1 on a channel of length 1", "O", 0, {1}, 0},
      {"2 on a channel of length 1", "O", 0, {2}, 50},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    RunInRun([&c] {
      OpenChannel(TextOf(c.mode), 2, TextOf("FILE"), c.recordLength);
      // There is room for two slices, so a case may list at most two widths.
      static Text texts[2];
      RecordSlice slices[2];
      for (size_t index = 0; index < c.widths.size(); ++index) {
        texts[index] = Text{};
        slices[index] = RecordSlice{c.widths[index], &texts[index]};
      }
      BindRecordText(2, slices, static_cast<uint16_t>(c.widths.size()));
    });
    EXPECT_EQ(sim::Pc().exitCode, c.error) << c.description;
  }
}

TEST_F(RecordFileTest, BoundTextsShowTheBufferAndKeepACopyAfterClosing) {
  PutFile("MESSAGE", Bytes(160, 'a'));
  std::string first, second, afterRead, afterClose;
  RunInRun([&] {
    OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
    static Text left, right;
    left = Text{};
    right = Text{};
    const RecordSlice slices[] = {{40, &left}, {40, &right}};
    BindRecordText(2, slices, 2);
    ReadRecord(2, ExtendedFromInteger(1));
    first = StringOf(left);
    second = StringOf(right);
    ReadRecord(2, ExtendedFromInteger(2));  // no new binding: the texts show the new record
    afterRead = StringOf(left);
    CloseChannel(2);
    // The channel's memory goes back to string memory and is taken again and
    // overwritten: the texts show copies of their own, not the old buffer.
    uint8_t* reused = Allocate(sizeof(Channel) + 80);
    for (uint32_t at = 0; at < sizeof(Channel) + 80; ++at) reused[at] = '#';
    afterClose = StringOf(left) + StringOf(right);
    Release(reused);
    EXPECT_FALSE(left.bound);
  });
  const std::string file = Bytes(160, 'a');
  EXPECT_EQ(first, file.substr(0, 40));
  EXPECT_EQ(second, file.substr(40, 40));
  EXPECT_EQ(afterRead, file.substr(80, 40));
  // The copies are made at the close, after the second read, so together the two halves show the
  // whole of record 2, bytes 80 to 159.
  EXPECT_EQ(afterClose, file.substr(80, 80));
}

TEST_F(RecordFileTest, RebindingKeepsEveryBoundTextAndClosingCopiesThemAll) {
  PutFile("MESSAGE", Bytes(80, 'a'));
  std::string first, second, third;
  RunInRun([&] {
    OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
    static Text a, b, c;
    a = b = c = Text{};
    const RecordSlice three[] = {{10, &a}, {10, &b}, {10, &c}};
    BindRecordText(2, three, 3);
    const RecordSlice again[] = {{20, &b}};  // b moves to the start, a and c stay bound
    BindRecordText(2, again, 1);
    // The read comes after both bindings, so it fills the buffer under all three texts: a shows
    // bytes 0 to 9, b now 0 to 19, overlapping a, and c still 20 to 29.
    ReadRecord(2, ExtendedFromInteger(1));
    CloseChannel(2);
    // Taken only after the close, so a text that the second binding had dropped from the channel's
    // care would not show its bytes here.
    first = StringOf(a);
    second = StringOf(b);
    third = StringOf(c);
    EXPECT_FALSE(a.bound || b.bound || c.bound);
  });
  const std::string file = Bytes(80, 'a');
  EXPECT_EQ(first, file.substr(0, 10));
  EXPECT_EQ(second, file.substr(0, 20));
  EXPECT_EQ(third, file.substr(20, 10));
}

TEST_F(RecordFileTest, FileLengthLeavesTheFilePointerWhereItStood) {
  PutFile("MESSAGE", Bytes(250, 'a'));
  Extended length;
  uint32_t before = 0, after = 0;
  RunInRun([&] {
    OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
    // Reading record 2 leaves the pointer at 160, neither the start nor the end of the 250 bytes,
    // so a length taken without putting the pointer back would be noticed.
    ReadRecord(2, ExtendedFromInteger(2));
    // MESSAGE is the only file open, so the first handle is its own.
    before = sim::Pc().handles.begin()->second.position;
    length = FileLength(2);
    after = sim::Pc().handles.begin()->second.position;
  });
  EXPECT_EQ(Compare(length, ExtendedFromInteger(250)), 0);
  EXPECT_EQ(before, 160u);
  EXPECT_EQ(after, 160u);
  EXPECT_EQ(sim::CountRequests(0x3F), 1u);  // the length is read without reading the file
}

// A device name opens without any file request, so there is no file to measure; the call raises
// error 5 instead of answering a length.
TEST_F(RecordFileTest, FileLengthOfADeviceIsAnIllegalFunctionCall) {
  RunInRun([] {
    OpenChannel(TextOf("O"), 3, TextOf("SCRN:"), 128);
    FileLength(3);
  });
  EXPECT_EQ(sim::Pc().exitCode, 5);
}

}  // namespace
