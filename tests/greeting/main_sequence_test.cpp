// The whole program on the simulated PC: the note of a normal run, and a sweep
// over every file request of the main sequence with every DOS error code and
// every critical-error code that request can meet.
#include "greeting/main_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_pc.h"
#include "tests/support/error_tables.h"
#include "tests/support/sim_fixture.h"

namespace {

class MainSequenceTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    sim::Pc().clock = platform::TimeOfDay{10, 0, 30, 0};  // day
    sim::Pc().ticks = 1000;                               // s = 1,762,240,834
    PutFile("MESSAGE", Messages());
    PutFile("HELLO.BB", kOldNote);
  }

  // Ten distinct records; with tick 1000 record 9 is chosen.
  static std::string Messages() {
    std::string file;
    for (char record = '0'; record <= '9'; ++record) file += std::string(80, record);
    return file;
  }
  static std::string Note() { return "GOOD DAY ! :\r\n" + std::string(80, '8') + "\r\n \r\n"; }
  static constexpr const char* kOldNote =
      "the note of an earlier run, longer than the new one will be ........... "
      "........................................ end";
};

TEST_F(MainSequenceTest, ANormalRunWritesTheNoteAndEndsWithExitCode0) {
  EXPECT_TRUE(RunProgram());
  EXPECT_EQ(sim::Pc().exitCode, 0);
  EXPECT_EQ(FileText("HELLO.BB"), Note());
  EXPECT_EQ(FileText("MESSAGE"), Messages());
  EXPECT_EQ(Row(6), "");  // no message on the screen
  EXPECT_EQ(sim::CountRequests(0x40), 6u);
  EXPECT_EQ(sim::CountRequests(0x3F), 1u);
  EXPECT_TRUE(sim::Pc().handles.empty());
}

TEST_F(MainSequenceTest, AMissingMessageFileIsCreatedEmptyAndGivesZeroBytes) {
  sim::Pc().files.erase("MESSAGE");
  RunProgram();
  EXPECT_EQ(sim::Pc().exitCode, 0);
  EXPECT_TRUE(FileExists("MESSAGE"));
  EXPECT_EQ(FileText("MESSAGE"), "");
  EXPECT_EQ(FileText("HELLO.BB"), "GOOD DAY ! :\r\n" + std::string(80, '\0') + "\r\n \r\n");
}

// Both files are created as normal files (attribute 0): with the read-only bit
// the note could not be replaced by the next run.
TEST_F(MainSequenceTest, CreatedFilesAreNormalFilesThatTheNextRunReplaces) {
  sim::Pc().files.clear();
  ASSERT_TRUE(RunProgram());
  ASSERT_EQ(sim::Pc().exitCode, 0);
  ASSERT_TRUE(RunProgram());
  EXPECT_EQ(sim::Pc().exitCode, 0);
  EXPECT_EQ(FileText("HELLO.BB"), "GOOD DAY ! :\r\n" + std::string(80, '\0') + "\r\n \r\n");
  EXPECT_FALSE(sim::Pc().files["HELLO.BB"].readOnly);
  EXPECT_FALSE(sim::Pc().files["MESSAGE"].readOnly);
  EXPECT_EQ(sim::CountRequests(0x3C), 3u);  // the message file once, the note twice
  for (const sim::FileRequestRecord& request : sim::Pc().requests) {
    if (request.function == 0x3C) {
      EXPECT_EQ(request.accessOrMethod, 0) << request.name;
    }
  }
}

// Where each request of a normal run stands: the place that names it, and the
// place of the first numeric check after it (0: none follows; the day line is
// written after the day test's checks, before the evening test's).
struct RequestRow {
  uint8_t function;
  uint32_t place;
  uint32_t nextNumericCheck;
};
constexpr RequestRow kRunRequests[] = {
    {0x3D, 27, 71},   {0x42, 27, 71},   {0x42, 27, 71},    // open the message file, pointer to end and back
    {0x42, 61, 71},   {0x42, 61, 71},   {0x42, 61, 71},    // its length
    {0x42, 118, 120}, {0x3F, 118, 120},                    // the record
    {0x3C, 145, 177}, {0x42, 145, 177}, {0x42, 145, 177},  // create the greeting file
    {0x40, 386, 410}, {0x40, 388, 410},                    // the greeting line
    {0x40, 472, 0},   {0x40, 474, 0},                      // the message line
    {0x40, 487, 0},   {0x40, 489, 0},                      // the closing line
    {0x3E, 0, 0},     {0x3E, 491, 0},                      // closing: the message file's failure is not reported
};

std::string NoteUpTo(size_t request) {
  // The bytes of the note that the writes before `request` (0-based) put there.
  const std::string pieces[] = {"GOOD DAY ! :", "\r\n", std::string(80, '8'), "\r\n", " ", "\r\n"};
  std::string note;
  for (size_t write = 11; write < request && write < 17; ++write) note += pieces[write - 11];
  return note;
}

TEST_F(MainSequenceTest, EveryRequestFailingWithEveryCodeEndsAsTheTablesSay) {
  // First, the run's requests are the ones the table expects.
  RunProgram();
  ASSERT_EQ(sim::Pc().requests.size(), std::size(kRunRequests));
  for (size_t index = 0; index < std::size(kRunRequests); ++index) {
    ASSERT_EQ(sim::Pc().requests[index].function, kRunRequests[index].function) << index;
  }

  for (size_t index = 0; index < std::size(kRunRequests); ++index) {
    const RequestRow row = kRunRequests[index];
    for (int kind = 0; kind < 2; ++kind) {
      const bool critical = kind == 1;
      for (uint8_t code = 0; code < (critical ? 16 : 20); ++code) {
        SetUp();
        sim::Pc().faults.push_back(sim::Fault{static_cast<uint32_t>(index + 1),
                                              critical ? sim::FaultKind::CriticalError : sim::FaultKind::DosError,
                                              code});
        const std::string what =
            "request " + std::to_string(index + 1) + (critical ? " critical " : " DOS ") + std::to_string(code);
        ASSERT_TRUE(RunProgram()) << what;
        const uint16_t number = critical ? expected::CriticalErrorNumber(code) : expected::DosErrorNumber(code);

        if (row.place == 0) {
          // A failed close of the message file, which is never written, is not
          // reported: the run ends normally with the whole note.
          EXPECT_EQ(sim::Pc().exitCode, 0) << what;
          EXPECT_EQ(FileText("HELLO.BB"), Note()) << what;
          EXPECT_EQ(Row(6), "") << what;
          continue;
        }
        if (index == 0 && number == 53) {
          // "Not found" for the message file: it is created instead, which empties it.
          EXPECT_EQ(sim::Pc().exitCode, 0) << what;
          EXPECT_EQ(FileText("MESSAGE"), "") << what;
          EXPECT_EQ(FileText("HELLO.BB"), "GOOD DAY ! :\r\n" + std::string(80, '\0') + "\r\n \r\n") << what;
          continue;
        }
        EXPECT_EQ(sim::Pc().exitCode, number) << what;
        EXPECT_EQ(sim::ScreenRow(6),
                  Padded("Error " + std::to_string(number) + "  at pgm-ctr: " + std::to_string(row.place) + " "))
            << what;
        EXPECT_EQ(FileText("MESSAGE"), Messages()) << what;  // never written
        if (index < 8 || (index == 8)) {
          // Before the greeting file is created (or when its creation fails) it is untouched.
          EXPECT_EQ(FileText("HELLO.BB"), kOldNote) << what;
        } else {
          EXPECT_EQ(FileText("HELLO.BB"), NoteUpTo(index)) << what;
        }
        // Every file is closed at the end, a file whose pointer could not be placed
        // while it was being opened included. A greeting file whose close failed is
        // no channel any more: DOS closes its handle when the process ends.
        const bool closing = row.function == 0x3E;
        EXPECT_EQ(sim::Pc().handles.size(), closing ? 1u : 0u) << what;
        if (closing) {
          EXPECT_EQ(sim::CountRequests(0x3E), 2u) << what;  // no second try at the close
        }
      }
    }
  }
}

// A numeric exception (an overflow) arriving at each request of a normal run
// is reported by the next numeric check, at its place; after the last check
// nothing reports it and the run ends normally.
TEST_F(MainSequenceTest, ANumericExceptionAtEachRequestIsReportedByTheNextNumericCheck) {
  for (size_t index = 0; index < std::size(kRunRequests); ++index) {
    SetUp();
    const uint32_t request = static_cast<uint32_t>(index + 1);
    sim::Pc().beforeRequest = [request](uint32_t number) {
      if (number == request) sim::SignalCoprocessor({0x0372, 0x0008, 0x0009});
    };
    const std::string what = "request " + std::to_string(request);
    ASSERT_TRUE(RunProgram()) << what;
    const uint32_t check = kRunRequests[index].nextNumericCheck;
    if (check == 0) {
      EXPECT_EQ(sim::Pc().exitCode, 0) << what;
      EXPECT_EQ(Row(6), "") << what;
      EXPECT_EQ(FileText("HELLO.BB"), Note()) << what;
      continue;
    }
    EXPECT_EQ(sim::Pc().exitCode, 6) << what;
    EXPECT_EQ(sim::ScreenRow(6), Padded("Error 6  at pgm-ctr: " + std::to_string(check) + " ")) << what;
    EXPECT_EQ(FileText("HELLO.BB"), index < 8 ? kOldNote : NoteUpTo(index < 11 ? 11 : 13)) << what;
  }
}

// Closes that fail beside another failure: the first error stays the one reported.
TEST_F(MainSequenceTest, OnlyTheGreetingFileFailingToCloseInTheSequenceIsReported) {
  // clang-format off
  const struct {
    const char* label;
    std::vector<sim::Fault> faults;
    uint8_t exitCode;
    const char* message;
    std::string note;
  } cases[] = {
      // The day line's text cannot be written; both closes in EndProgram fail too.
      {"after a fatal error",
       {{12, sim::FaultKind::DosError, 5}, {13, sim::FaultKind::DosError, 6}, {14, sim::FaultKind::CriticalError, 0}},
       75, "Error 75  at pgm-ctr: 386 ", ""},
      // The message file's close fails as well as the greeting file's.
      {"both files", {{18, sim::FaultKind::CriticalError, 2}, {19, sim::FaultKind::DosError, 5}}, 75,
       "Error 75  at pgm-ctr: 491 ", Note()},
  };
  // clang-format on
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().faults = c.faults;
    ASSERT_TRUE(RunProgram()) << c.label;
    EXPECT_EQ(sim::Pc().exitCode, c.exitCode) << c.label;
    EXPECT_EQ(sim::ScreenRow(6), Padded(c.message)) << c.label;
    EXPECT_EQ(Row(7), "") << c.label;  // one message only
    EXPECT_EQ(FileText("HELLO.BB"), c.note) << c.label;
    EXPECT_EQ(sim::CountRequests(0x3E), 2u) << c.label;  // each file closed once
  }
}

TEST_F(MainSequenceTest, CtrlBreakDuringTheRunLeavesACompleteNote) {
  sim::Pc().beforeRequest = [](uint32_t request) {
    if (request == 12) sim::PressKey(0x46, 0x04);
  };
  RunProgram();
  EXPECT_EQ(sim::Pc().exitCode, 0);
  EXPECT_EQ(FileText("HELLO.BB"), Note());
  EXPECT_EQ(Row(6), "");
  EXPECT_TRUE(sim::Pc().chained.empty());  // the key never reached the BIOS
}

// String memory running out at each step that takes from it: from below the
// least memory the start-up check lets pass, in 16-byte steps, until the run
// succeeds. Every step is named in its turn, each by a range of sizes; where the
// ranges lie depends on the size of the channels' records, which differs
// between machines, so the test follows the places, not the sizes.
TEST_F(MainSequenceTest, TooLittleStringMemoryStopsAtTheStepThatRunsOut) {
  const std::vector<uint32_t> steps = {
      27,   // the message file's channel
      145,  // the greeting file's channel
      148,  // the first reading of the clock's text
      153,  // its hours (left part)
      156,  // the second reading
      166,  // its minutes (middle part)
      168,  // hours and minutes joined
  };
  std::vector<uint32_t> named;  // each place once, in the order the sizes reach it
  bool succeeded = false;
  for (uint32_t bytes = 36000; bytes < 40000 && !succeeded; bytes += 16) {
    SetUp();
    sim::Pc().memoryBytes = bytes;
    const std::string what = std::to_string(bytes) + " bytes";
    ASSERT_TRUE(RunProgram()) << what;
    if (sim::Pc().exitCode == 1) {  // refused by the start-up check
      ASSERT_TRUE(named.empty()) << what << ": refused after a run that started";
      continue;
    }
    if (sim::Pc().exitCode == 0) {
      EXPECT_EQ(FileText("HELLO.BB"), Note()) << what;
      succeeded = true;
      continue;
    }
    EXPECT_EQ(sim::Pc().exitCode, 14) << what;
    const std::string prefix = "Error 14  at pgm-ctr: ";
    const std::string row = sim::ScreenRow(6);
    ASSERT_EQ(row.substr(0, prefix.size()), prefix) << what;
    const uint32_t place = static_cast<uint32_t>(std::stoul(row.substr(prefix.size())));
    EXPECT_EQ(row, Padded(prefix + std::to_string(place) + " ")) << what;
    if (named.empty() || named.back() != place) named.push_back(place);
    EXPECT_EQ(FileText("MESSAGE"), Messages()) << what;
    // The greeting file is untouched until its channel is made, then empty.
    EXPECT_EQ(FileText("HELLO.BB"), place <= 145 ? kOldNote : "") << what;
    if (place == 27) {
      EXPECT_TRUE(sim::Pc().requests.empty()) << what;
    }
  }
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(named, steps);
}

TEST_F(MainSequenceTest, AFileOf80TimesKBytesGivesARecordBetween1AndK) {
  for (uint32_t ticks : {0u, 1u, 1000u, 655436u, 1573039u}) {
    for (size_t records : {1u, 2u, 3u, 7u, 10u}) {
      SetUp();
      std::string file;
      for (size_t record = 0; record < records; ++record) file += std::string(80, static_cast<char>('A' + record));
      PutFile("MESSAGE", file);
      sim::Pc().ticks = ticks;
      RunProgram();
      const std::string note = FileText("HELLO.BB");
      ASSERT_EQ(note.size(), 99u);
      const char chosen = note[14];
      EXPECT_GE(chosen, 'A');
      EXPECT_LT(chosen, static_cast<char>('A' + records));
      EXPECT_EQ(note.substr(14, 80), std::string(80, chosen));
    }
  }
}

}  // namespace
