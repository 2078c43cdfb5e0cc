// Line output: one write request a call, bytes untranslated, errors 54 and 61.
#include "channels/line_output.h"

#include <gtest/gtest.h>

#include "channels/channel_table.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/core_calls.h"
#include "tests/support/sim_fixture.h"

namespace {

// Writes texts and line ends to a channel, then checks the bytes in the file and the DOS write
// requests (function 40h) behind them. WriteLines opens HELLO.BB for output on channel 1 and sends
// each text through WriteText followed by EndLine; the end of the run closes the channel, so the
// file is looked at afterwards. A raised error ends the run and leaves its number as the exit
// code, which the error tests read.
class LineOutputTest : public SimTest {
 protected:
  static void WriteLines(const std::vector<std::string>& lines) {
    RunInRun([&lines] {
      OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
      for (const std::string& line : lines) {
        WriteText(1, TextOf(line));
        EndLine(1);
      }
    });
  }
};

TEST_F(LineOutputTest, AnEmptyTextThenALineEndIsJustCrLf) {
  WriteLines({""});
  EXPECT_EQ(FileText("HELLO.BB"), "\r\n");
}

TEST_F(LineOutputTest, ARecordHoldingControlBytesComesOutUnchanged) {
  std::string record(80, 'x');
  record[0] = '\r';
  record[1] = '\n';
  // 1Ah is the end-of-file mark of DOS text files; it must not cut the record short.
  record[2] = '\x1A';
  record[3] = '\0';
  // A zero as the last byte shows that the length comes from the text itself, not from a
  // terminator.
  record[79] = '\0';
  WriteLines({"GOOD DAY ! :", record, " "});
  EXPECT_EQ(FileText("HELLO.BB"), "GOOD DAY ! :\r\n" + record + "\r\n \r\n");
}

TEST_F(LineOutputTest, EachLineIsExactlyTwoWriteRequestsAndNothingAtClose) {
  WriteLines({"GOOD DAY ! :", std::string(80, 'm'), " "});
  EXPECT_EQ(sim::CountRequests(0x40), 6u);
  std::vector<uint32_t> counts;
  for (const auto& r : sim::Pc().requests) {
    if (r.function == 0x40) counts.push_back(r.countOrDistance);
  }
  // Each text and each CR LF has its own request: 12 + 2, 80 + 2 and 1 + 2 bytes. Output gathered
  // in a buffer would show fewer, larger writes.
  EXPECT_EQ(counts, (std::vector<uint32_t>{12, 2, 80, 2, 1, 2}));
  EXPECT_EQ(sim::Pc().requests.back().function, 0x3E);  // the close writes nothing
}

TEST_F(LineOutputTest, WritingToAChannelThatIsNotOpenOrRefusesTextIsError54) {
  const struct {
    const char* description;
    std::string mode;
    int16_t openNumber;
  } cases[] = {{"not open", "O", 7}, {"input", "I", 1}, {"binary", "B", 1}};
  for (const auto& c : cases) {
    for (bool lineEnd : {false, true}) {
      sim::ResetPc();
      // The input case needs the file to exist, or its open would raise 53 before the write is
      // reached.
      PutFile("DATA", "abc");
      RunInRun([&c, lineEnd] {
        OpenChannel(TextOf(c.mode), c.openNumber, TextOf("DATA"), 128);
        if (lineEnd) {
          EndLine(1);
        } else {
          WriteText(1, TextOf("text"));
        }
      });
      EXPECT_EQ(sim::Pc().exitCode, 54) << c.description << (lineEnd ? " EndLine" : " WriteText");
      EXPECT_EQ(sim::CountRequests(0x40), 0u) << c.description;
    }
  }
}

TEST_F(LineOutputTest, ADiskThatFillsUpKeepsTheBytesThatFittedAndRaises61) {
  // The first line takes 14 bytes (12 and CR LF), which leaves room for 30 of the second text's
  // 80. The error ends the run there, so the third line is never tried.
  sim::Pc().diskFreeBytes = 14 + 30;
  WriteLines({"GOOD DAY ! :", std::string(80, 'm'), " "});
  EXPECT_EQ(sim::Pc().exitCode, 61);
  EXPECT_EQ(FileText("HELLO.BB"), "GOOD DAY ! :\r\n" + std::string(30, 'm'));
}

TEST_F(LineOutputTest, AFailedWriteRaisesItsTranslatedNumber) {
  RunInRun([] {
    OpenChannel(TextOf("O"), 1, TextOf("HELLO.BB"), 128);
    // Numbered after the open, so the fault meets the write however many requests the open made.
    // Critical code 0 translates to 70.
    sim::Pc().faults.push_back(
        sim::Fault{static_cast<uint32_t>(sim::Pc().requests.size() + 1), sim::FaultKind::CriticalError, 0});
    WriteText(1, TextOf("GOOD DAY ! :"));
  });
  EXPECT_EQ(sim::Pc().exitCode, 70);
  EXPECT_EQ(FileText("HELLO.BB"), "");
}

}  // namespace
