// OpenChannel's checks in their order, the five modes, creation and emptying of
// files, closing, and the table left as it was when an open fails.
#include "channels/channel_table.h"

#include <gtest/gtest.h>

#include "frame/string_memory.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/core_calls.h"
#include "tests/support/sim_fixture.h"

namespace {

class ChannelTableTest : public SimTest {};

struct OpenCase {
  const char* description;
  std::string mode;
  int16_t number;
  std::string name;
  int16_t recordLength;
  bool openTwice;    // the number is already open when the call is made
  uint8_t exitCode;  // 0: the channel opens
};

TEST_F(ChannelTableTest, OpenChannelRaisesTheErrorOfItsFirstFailingStep) {
  const std::string longName = std::string(255, 'A') + std::string(45, 'B');
  const OpenCase cases[] = {
      {"empty mode", "", 2, "MESSAGE", 80, false, 54},
      {"unknown mode letter", "X", 2, "MESSAGE", 80, false, 54},
      {"lower-case mode letter", "r", 2, "MESSAGE", 80, false, 0},
      {"only the first letter counts", "rw", 2, "MESSAGE", 80, false, 0},
      {"record length 0", "R", 2, "MESSAGE", 0, false, 5},
      {"negative record length", "R", 2, "MESSAGE", -1, false, 5},
      {"longest record length", "R", 2, "MESSAGE", 32735, false, 0},
      {"record length too long", "R", 2, "MESSAGE", 32736, false, 5},
      {"output ignores the length", "O", 1, "HELLO.BB", 0, false, 0},
      {"empty name", "R", 2, "", 80, false, 64},
      {"number already open", "O", 1, "OTHER", 128, true, 55},
      {"300-character name", "O", 1, longName, 128, false, 0},
      {"channel 0 and negative numbers are accepted", "O", -7, "HELLO.BB", 128, false, 0},
      // Several faults at once: the earliest step decides.
      {"bad mode before empty name", "Z", 2, "", 0, false, 54},
      {"empty name before bad length", "R", 2, "", 0, false, 64},
      {"bad length before duplicate number", "R", 1, "MESSAGE", 0, true, 5},
  };
  for (const OpenCase& c : cases) {
    sim::ResetPc();
    const bool ended = RunInRun([&c] {
      if (c.openTwice) OpenChannel(TextOf("O"), c.number, TextOf("FIRST"), 128);
      OpenChannel(TextOf(c.mode), c.number, TextOf(c.name), c.recordLength);
    });
    EXPECT_EQ(ended, c.exitCode != 0) << c.description;
    EXPECT_EQ(sim::Pc().exitCode, c.exitCode) << c.description;
  }
  // An empty mode text whose bytes would read as "R" is still empty.
  sim::ResetPc();
  const std::string record = "R";
  EXPECT_TRUE(RunInRun([&record] {
    OpenChannel(ShowBytes(reinterpret_cast<const uint8_t*>(record.data()), 0), 2, TextOf("MESSAGE"), 80);
  }));
  EXPECT_EQ(sim::Pc().exitCode, 54);
  // The 300-character name opened the file named by its first 255.
  sim::ResetPc();
  RunInRun([&longName] { OpenChannel(TextOf("O"), 1, TextOf(longName), 128); });
  EXPECT_TRUE(FileExists(std::string(255, 'A')));
}

// Only the letters a to z change, whatever the name's length (names of one
// byte up to the longest, across every run of eight bytes) and whatever
// characters stand beside them.
TEST_F(ChannelTableTest, NamesAreUpperCasedForDos) {
  std::string everyByte;  // 1 to 255: the longest name
  for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  const auto upper = [](std::string name) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
  };
  // clang-format off
  const std::string names[] = {
      "message", "hello.bb", "x", "aaaaaaaaa", "abcdefghijklmnopqrstuvwxyz", "`az{@AZ[", "\xE1\xFA\xC1\xDA\x81" "a.b",
      "MiXeD.CaSe", everyByte,
  };
  // clang-format on
  for (const std::string& name : names) {
    sim::ResetPc();
    RunInRun([&name] { OpenChannel(TextOf("R"), 2, TextOf(name), 80); });
    ASSERT_FALSE(sim::Pc().requests.empty()) << name;
    EXPECT_EQ(sim::Pc().requests.front().name, upper(name)) << name;
  }
}

TEST_F(ChannelTableTest, RecordModeCreatesAMissingFileThatStaysEmpty) {
  RunInRun([] { OpenChannel(TextOf("R"), 2, TextOf("message"), 80); });
  ASSERT_TRUE(FileExists("MESSAGE"));
  EXPECT_EQ(FileText("MESSAGE"), "");
  // Open for read and write (access 2), not found, then create.
  ASSERT_GE(sim::Pc().requests.size(), 2u);
  EXPECT_EQ(sim::Pc().requests[0].function, 0x3D);
  EXPECT_EQ(sim::Pc().requests[0].accessOrMethod, 2);
  EXPECT_EQ(sim::Pc().requests[1].function, 0x3C);
}

TEST_F(ChannelTableTest, InputModeDoesNotCreateAMissingFile) {
  EXPECT_TRUE(RunInRun([] { OpenChannel(TextOf("I"), 3, TextOf("NOTHERE"), 0); }));
  EXPECT_EQ(sim::Pc().exitCode, 53);
  EXPECT_FALSE(FileExists("NOTHERE"));
}

TEST_F(ChannelTableTest, InputModeReadsTheFirstRecordAndMarksTheEnd) {
  PutFile("DATA", "abc");
  uint8_t afterBytes = 0;
  std::string first;
  RunInRun([&] {
    OpenChannel(TextOf("I"), 3, TextOf("DATA"), 0);
    Channel* channel = FindChannel(3);
    first.assign(reinterpret_cast<const char*>(ChannelBuffer(channel)), 3);
    afterBytes = ChannelBuffer(channel)[3];
  });
  EXPECT_EQ(first, "abc");
  EXPECT_EQ(afterBytes, 0x1A);
}

TEST_F(ChannelTableTest, OutputModeEmptiesAnExistingFile) {
  PutFile("HELLO.BB", "an older note that is longer");
  RunInRun([] { OpenChannel(TextOf("O"), 1, TextOf("hello.bb"), 128); });
  EXPECT_EQ(FileText("HELLO.BB"), "");
}

TEST_F(ChannelTableTest, AppendModeLeavesTheFilePointerAtTheEnd) {
  PutFile("LOG", "12345");
  uint32_t position = 0;
  RunInRun([&position] {
    OpenChannel(TextOf("A"), 4, TextOf("LOG"), 0);
    position = sim::Pc().handles.begin()->second.position;
  });
  EXPECT_EQ(position, 5u);
}

TEST_F(ChannelTableTest, ChannelsAreClosedOldestFirstAndClosingAnEmptyTableDoesNothing) {
  RunInRun([] {
    OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
    OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
    CloseAllChannels();
    CloseAllChannels();
    EXPECT_EQ(OldestChannel(), nullptr);
  });
  std::vector<uint16_t> closed;
  for (const sim::FileRequestRecord& r : sim::Pc().requests) {
    if (r.function == 0x3E) closed.push_back(r.handle);
  }
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_LT(closed[0], closed[1]);  // the message file's handle was opened first
}

TEST_F(ChannelTableTest, CloseChannelReportsAFailedCloseAfterRemovingTheChannel) {
  uint16_t error = 0;
  RunInRun([&error] {
    OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
    sim::Pc().faults.push_back(
        sim::Fault{static_cast<uint32_t>(sim::Pc().requests.size() + 1), sim::FaultKind::DosError, 6});
    error = CloseChannel(1);
    EXPECT_EQ(FindChannel(1), nullptr);
  });
  EXPECT_EQ(error, 51);
}

// A failure inside OpenChannel leaves the table as it was, gives its memory back
// and closes the file it opened.
TEST_F(ChannelTableTest, AFailedOpenLeavesTheTableAndMemoryAsTheyWere) {
  for (uint32_t failing : {1u, 2u, 3u}) {  // the create, then each file-pointer move
    sim::ResetPc();
    uint32_t freeBefore = 0, freeAtShutdown = 0;
    int channelsAtShutdown = -1;
    RunInRun([&] {
      OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
      freeBefore = FreeStringMemoryBytes();
      const uint32_t base = static_cast<uint32_t>(sim::Pc().requests.size());
      sim::Pc().faults.push_back(sim::Fault{base + failing, sim::FaultKind::DosError, 5});
      // The state at the last close, the shutdown's of the message file.
      sim::Pc().beforeRequest = [&](uint32_t) {
        if (sim::Pc().requests.back().function != 0x3E) return;
        freeAtShutdown = FreeStringMemoryBytes();
        channelsAtShutdown = 0;
        for (Channel* c = OldestChannel(); c != nullptr; c = c->next) ++channelsAtShutdown;
      };
      OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
    });
    EXPECT_EQ(sim::Pc().exitCode, 75) << failing;
    EXPECT_EQ(channelsAtShutdown, 1) << failing;
    EXPECT_EQ(freeAtShutdown, freeBefore) << failing;
    EXPECT_TRUE(sim::Pc().handles.empty()) << failing;
  }
}

// A device name: no length check, no check of the number, no file request; the
// channel's buffer is one byte. A number that is open already keeps its channel.
TEST_F(ChannelTableTest, ADeviceNameSkipsTheLaterStepsOfTheOpen) {
  const struct {
    const char* description;
    const char* firstName;  // opened on the same number first, or none
    std::string mode, name;
    int16_t recordLength;
    uint16_t bufferBytes;
  } cases[] = {
      {"record length 0", nullptr, "R", "LPT1:", 0, 1},
      {"a negative record length", nullptr, "R", "COM2:", -3, 1},
      {"record length 32767", nullptr, "R", "KYBD:", 32767, 1},
      {"the null device twice", "NULL:", "O", "NULL:", 128, 1},
      {"a device on a number open on a file", "HELLO.BB", "R", "SCRN:", 80, 128},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    PutFile("HELLO.BB", "");
    int channels = 0;
    uint16_t bufferBytes = 0;
    size_t requestsOfTheOpen = 0;
    const bool ended = RunInRun([&] {
      if (c.firstName != nullptr) OpenChannel(TextOf("I"), 3, TextOf(c.firstName), 0);
      const size_t requestsBefore = sim::Pc().requests.size();
      OpenChannel(TextOf(c.mode), 3, TextOf(c.name), c.recordLength);
      requestsOfTheOpen = sim::Pc().requests.size() - requestsBefore;
      for (Channel* channel = OldestChannel(); channel != nullptr; channel = channel->next) ++channels;
      bufferBytes = FindChannel(3)->recordLength;
    });
    EXPECT_FALSE(ended) << c.description << ": error " << int{sim::Pc().exitCode};
    EXPECT_EQ(channels, 1) << c.description;
    EXPECT_EQ(bufferBytes, c.bufferBytes) << c.description;
    EXPECT_EQ(requestsOfTheOpen, 0u) << c.description;
  }
}

TEST_F(ChannelTableTest, DeviceNamesOpenNoFile) {
  RunInRun([] {
    OpenChannel(TextOf("O"), 3, TextOf("nul:"), 128);
    OpenChannel(TextOf("O"), 4, TextOf("LPT1:REPORT"), 128);
    OpenChannel(TextOf("O"), 5, TextOf("SCRN:"), 128);  // a third channel joins the end of the table
    EXPECT_NE(FindChannel(3), nullptr);
    EXPECT_NE(FindChannel(4), nullptr);
    EXPECT_NE(FindChannel(5), nullptr);
    EXPECT_EQ(CloseChannel(4), 0);  // a device closes without a request, and without an error
    EXPECT_EQ(FindChannel(4), nullptr);
    EXPECT_EQ(CloseChannel(4), 0);  // a number with no channel: nothing happens
    EXPECT_NE(FindChannel(5), nullptr);
  });
  // "NUL:" is four characters: a disk file, not a device; "LPT1:..." is a device.
  EXPECT_TRUE(FileExists("NUL:"));
  EXPECT_FALSE(FileExists("LPT1:REPORT"));
}

}  // namespace
