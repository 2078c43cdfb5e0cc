// Reads and writes of the program that move fewer bytes than asked, through
// the fault library.
#include <errno.h>
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/fault_oracle.h"
#include "tests/faults/sweep_run.h"

namespace faults {
namespace {

// Reads and writes that move fewer bytes than asked, from one call on, on that
// call's file. The reader goes on while bytes come and takes an answer of 0 as
// the end of the file (the rest of the record is zero bytes). The writers go on
// with the rest while bytes move, never writing a byte twice or past the end,
// and stop at an answer of 0 whatever errno holds: the note's writer with the
// disk-full error at the line's place, the terminal's writer at once (a run
// that cannot show its message still ends).
struct ShortCountCase {
  const char* name;
  Holdings before;
  const char* function;  // "read" or "write"
  unsigned long call;    // the program's call from which the answers are short
  size_t bytes;          // what each of those calls moves at most
  int exitCode;
  int place;  // the place of the fatal error, 0 for none
  bool messageShown;
  bool zeroRecord;  // the note holds a record of zero bytes
};

void PrintTo(const ShortCountCase& example, std::ostream* out) { *out << example.name; }

const Holdings kMessageFolder = {{"message", "/"}};  // a directory: error 75 at the message file's open
const Holdings kRecordsFolder = {{"message", kRecords}};
const ShortCountCase kShortCountCases[] = {
    {"MessageGivingSevenBytesAtATime", kRecordsFolder, "read", 1, 7, 0, 0, false, false},
    {"MessageGivingNothing", kRecordsFolder, "read", 1, 0, 0, 0, false, true},
    {"TerminalTakingThreeBytesAtATime", kMessageFolder, "write", 1, 3, 75, kOpenMessage, true, false},
    {"TerminalTakingNothing", kMessageFolder, "write", 1, 0, 75, kOpenMessage, false, false},
    {"NoteTakingFiveBytesAtATime", kRecordsFolder, "write", 1, 5, 0, 0, false, false},
    {"NoteTakingNothingFromTheFirstLine", kRecordsFolder, "write", 1, 0, kDiskFull, kNoteWrites[0], true, false},
    {"NoteTakingNothingFromTheRecord", kRecordsFolder, "write", 3, 0, kDiskFull, kNoteWrites[2], true, false},
    {"NoteTakingNothingFromTheLastLineEnd", kRecordsFolder, "write", 6, 0, kDiskFull, kNoteWrites[5], true, false},
};

class ShortCounts : public ::testing::TestWithParam<ShortCountCase> {};

TEST_P(ShortCounts, GoOnWhileBytesMoveAndStopAtNothing) {
  const ShortCountCase& example = GetParam();
  Scratch scratch;
  const Outcome normal = scratch.Run(kRecordsFolder, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  const std::string normalNote = NoteIn(normal.after).value_or("");
  ASSERT_TRUE(IsCompleteNote(normalNote, kThreeRecords)) << normalNote;

  // errno holds EIO from the chosen call on: a stale value, not the answer.
  const Outcome run = scratch.Run(example.before, Fault{example.function, example.call, EIO, example.bytes});
  ASSERT_FALSE(run.hung);
  ASSERT_EQ(run.signal, 0) << "ended by a signal";
  ASSERT_TRUE(run.faultGiven);
  EXPECT_EQ(run.exitCode, example.exitCode);
  const std::string message =
      "\nError " + std::to_string(example.exitCode) + "  at pgm-ctr: " + std::to_string(example.place) + " \n";
  EXPECT_EQ(run.err, example.messageShown ? message : "");
  EXPECT_EQ(run.out, "");
  if (example.before.at("message") == "/") return;
  EXPECT_EQ(run.after.at("message"), kRecords);
  if (example.zeroRecord) {
    EXPECT_EQ(NoteIn(run.after), std::string(kEveningGreeting) + "\r\n" + std::string(80, '\0') + "\r\n \r\n");
    return;
  }
  // A run that ends well leaves the whole note; one that fails, none (there was
  // none before it).
  if (example.place == 0) {
    EXPECT_EQ(NoteIn(run.after), normalNote);
  } else {
    EXPECT_EQ(NoteIn(run.after), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(ReadsAndWrites, ShortCounts, ::testing::ValuesIn(kShortCountCases),
                         [](const ::testing::TestParamInfo<ShortCountCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace faults
