// Normal runs: the note that hello writes for a given message file and time.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/note_cases.h"
#include "tests/support/note_model.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

using note_model::Draw;
using note_model::RecordCount;
using note_model::RecordNumber;
using note_model::TickCount;

// The note expected for `contents` at `moment`, and the record it holds.
uint64_t ExpectedRecord(uint64_t fileLength, const Moment& moment) {
  // RecordCount yields a float that may hold a fraction, so a 100-byte file counts as 1.25 records
  // and its partial last record can be drawn too. The rounding of that float is part of the
  // expected result.
  return RecordNumber(Draw(moment.Ticks()), RecordCount(fileLength));
}
// Builds the whole expected file from the model alone, so a test compares every byte, line ends
// included. Empty contents give a record of 80 NUL bytes, as MissingMessageFileIsCreatedEmpty
// spells out.
std::string ExpectedNote(const std::string& contents, const Moment& moment) {
  const uint64_t number = ExpectedRecord(contents.size(), moment);
  return note_model::Note(moment.Greeting(), note_model::RecordBytes(contents, number));
}

// Uses EXPECT rather than ASSERT, so after a failed run the caller still goes on to compare the
// files, which helps to show what went wrong.
void ExpectQuietSuccess(const RunResult& result) {
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// GoogleTest builds a new fixture object for each test and each parameter, so no run sees the
// files of another.
class HelloRun : public ::testing::Test {
 protected:
  TempDirectory directory_;
};

// The model of the draw against known values of the rules.
TEST(NoteModel, MatchesKnownDraws) {
  // The record numbers below fit 1 + floor(draw / 2^31 * count). For example, 1762240834 / 2^31 is
  // about 0.8206, which gives record 9 of 10 and record 83 of 100.
  EXPECT_EQ(RecordNumber(Draw(0), 12345.0f), 1u);
  EXPECT_EQ(Draw(1000), 1762240834u);
  EXPECT_EQ(RecordNumber(Draw(1000), 1.25f), 2u);
  EXPECT_EQ(RecordNumber(Draw(1000), 10.0f), 9u);
  EXPECT_EQ(RecordNumber(Draw(1000), 100.0f), 83u);
  EXPECT_EQ(Draw(1), 939592675u);
  EXPECT_EQ(RecordNumber(Draw(1), 3.0f), 2u);
  EXPECT_EQ(RecordNumber(Draw(1), 10.0f), 5u);
  EXPECT_EQ(RecordNumber(Draw(1), 100.0f), 44u);
  // The two draws lie on either side of 0.8 * 2^31 = 1717986918.4. Times 1.25 records, the first
  // stays just below 1 and gives record 1, the second passes it and gives record 2. Less precise
  // arithmetic could merge the two.
  EXPECT_EQ(RecordNumber(1717986918, RecordCount(100)), 1u);
  EXPECT_EQ(RecordNumber(1717986919, RecordCount(100)), 2u);
  // 16,777,217 is 2^24 + 1, which a float's 24-bit significand cannot hold; it rounds to the even
  // neighbour 16,777,216.
  EXPECT_EQ(RecordCount(80ull * 16777217), 16777216.0f);
  // At about 18.2 ticks a second, 54.95 seconds come to just over 1000 ticks and 0.06 seconds to
  // just over 1; the fraction is dropped.
  EXPECT_EQ(TickCount(0, 0, 54, 950000), 1000u);
  EXPECT_EQ(TickCount(0, 0, 0, 60000), 1u);
}

TEST_F(HelloRun, MissingMessageFileIsCreatedEmpty) {
  const Moment moment;
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  EXPECT_EQ(DirectoryNames(directory_.path()), (std::vector<std::string>{"hello.bb", "message"}));
  EXPECT_EQ(ReadFile(directory_ / "message"), "");
  // Written out by hand instead of through ExpectedNote, so that the layout is also checked
  // without the model: 14 bytes of greeting line, 80 of record, then 5 of line ends and a blank,
  // 99 in all.
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), "GOOD DAY ! :\r\n" + std::string(80, '\0') + "\r\n \r\n");
}

class GreetingByTime : public HelloRun, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingByTime, OpensTheNote) {
  // The last microsecond of the case's minute: a greeting has to hold until its final minute is
  // completely over.
  const Moment moment{GetParam().hour, GetParam().minute, 59, 999999};
  const std::string message = Records(7);
  WriteFile(directory_ / "message", message);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  const std::string note = ReadFile(directory_ / "hello.bb");
  // The greeting comes from the case table here, not from Moment, so an error shared by the model
  // and the program would still show.
  EXPECT_EQ(note.substr(0, note.find("\r\n")), GetParam().greeting);
  EXPECT_EQ(note, ExpectedNote(message, moment));
}

INSTANTIATE_TEST_SUITE_P(DayPeriods, GreetingByTime, ::testing::ValuesIn(kGreetingCases),
                         [](const ::testing::TestParamInfo<GreetingCase>& test) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // the time goes in without a colon: 5:00 becomes At0500. Two cases with
                           // the same hour and minute would clash.
                           char name[16];
                           snprintf(name, sizeof name, "At%02d%02d", test.param.hour, test.param.minute);
                           return std::string(name);
                         });

class NoteByMessage : public HelloRun, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteByMessage, HoldsTheDrawnRecord) {
  const NoteCase& example = GetParam();
  WriteFile(directory_ / "message", example.message);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(example.moment.Clock())));
  // A record of 0 in the table means that the case states no number. Otherwise this checks the
  // model against the table before the model judges the program.
  if (example.record != 0) {
    EXPECT_EQ(ExpectedRecord(example.message.size(), example.moment), example.record);
  }
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote(example.message, example.moment));
  EXPECT_EQ(ReadFile(directory_ / "message"), example.message);
}

INSTANTIATE_TEST_SUITE_P(Messages, NoteByMessage, ::testing::ValuesIn(kNoteCases),
                         [](const ::testing::TestParamInfo<NoteCase>& test) { return std::string(test.param.name); });

// The drawn record of a file of 16,777,217 records (N rounds to 16,777,216): the
// file is sparse, with marked records only where the draw must land and beside it.
TEST_F(HelloRun, SparseFileOfManyRecords) {
  constexpr off_t kLength = off_t{80} * 16777217;
  const Moment moment{15, 42, 7, 300000};
  const uint64_t number = ExpectedRecord(static_cast<uint64_t>(kLength), moment);
  // Records are numbered from 1, so these bounds keep both neighbours, number - 1 and number + 1,
  // inside the file.
  ASSERT_GT(number, 1u);
  ASSERT_LT(number, 16777217u);
  MakeSparseMessage(directory_.path(), kLength, {number - 1, number, number + 1});
  // A fatal assertion inside a helper returns only from that helper, so the test has to stop
  // itself here.
  ASSERT_FALSE(HasFatalFailure());
  struct stat status {};
  ASSERT_EQ(stat((directory_ / "message").c_str(), &status), 0);
  // st_blocks counts units of 512 bytes. Less than 1 MiB may be allocated, against a length of
  // 1,342,177,360 bytes.
  ASSERT_LT(status.st_blocks * 512, off_t{1} << 20) << "the message file must stay sparse";

  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"),
            note_model::Note(moment.Greeting(), Record("record " + std::to_string(number))));
}

// The clock goes on past 2038-01-19, where a 32-bit time of the C library ends:
// the note is the one of that time of day.
TEST_F(HelloRun, NoteAfter2038IsThatOfItsTimeOfDay) {
  const std::string message = Record("one") + Record("two") + Record("three");
  WriteFile(directory_ / "message", message);
  // The expected note depends on the time of day only; this moment must match the time in the
  // clock string below, which alone carries the date.
  const Moment moment{10, 0, 30, 0};
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At("2040-02-29 10:00:30")));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote(message, moment));
}

TEST_F(HelloRun, LongerOldNoteIsReplaced) {
  const Moment moment{7, 30, 0, 0};
  const std::string message = Records(5);
  WriteFile(directory_ / "message", message);
  // Far longer than the new note, so any of the old text left behind its end breaks the
  // comparison.
  WriteFile(directory_ / "hello.bb", std::string(5000, 'o'));
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote(message, moment));
}

class NameByCase : public HelloRun, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameByCase, FindsTheFileItHas) {
  const Moment moment{20, 15, 0, 0};
  const std::string message = Records(9);
  WriteFile(directory_ / GetParam().messageName, message);
  if (GetParam().oldNoteName != nullptr) WriteFile(directory_ / GetParam().oldNoteName, std::string(300, 'o'));
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  // The full list of names is compared, so a second file made under another spelling fails the
  // test even if the note itself is right.
  EXPECT_EQ(DirectoryNames(directory_.path()), GetParam().namesAfter);
  EXPECT_EQ(ReadFile(directory_ / GetParam().noteName), ExpectedNote(message, moment));
}

INSTANTIATE_TEST_SUITE_P(Names, NameByCase, ::testing::ValuesIn(kNameCases));

// The settings of the environment change nothing in the note on this host.
class NoteBySetting : public HelloRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoteBySetting, IsTheSame) {
  const Moment moment{16, 5, 12, 0};
  const std::string message = Records(23);
  WriteFile(directory_ / "message", message);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock()).With(GetParam())));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote(message, moment));
}

INSTANTIATE_TEST_SUITE_P(Settings, NoteBySetting, ::testing::ValuesIn(kSettings));

class NoteReplacing : public HelloRun, public ::testing::WithParamInterface<ReplaceCase> {};

// The note replaces what stood at its name, and nothing else changes.
TEST_P(NoteReplacing, LeavesTheNoteAndTheOthersAsTheyWere) {
  const Moment moment{16, 45, 0, 0};
  const std::string message = Records(4);
  Files before{{"message", message}};
  // A case should not list "message" among its others: it would replace the file on disk, while
  // the expected note is still worked out from the four records above.
  for (const auto& [name, contents] : GetParam().others) before[name] = contents;
  MakeFiles(directory_.path(), before);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  Files expected = before;
  // Holdings shows a link as "->" and its target, so this entry also demands that a link at the
  // note's name gives way to a plain file. A link's target inside the folder keeps its old
  // contents in the map.
  expected["hello.bb"] = ExpectedNote(message, moment);
  EXPECT_EQ(Holdings(directory_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NoteReplacing, ::testing::ValuesIn(kReplaceCases),
                         [](const ::testing::TestParamInfo<ReplaceCase>& test) {
                           return std::string(test.param.name);
                         });

// A message file that is a pipe, with or without a writer, never makes the run
// wait: nothing to read is the end of the file, the empty-file rule.
TEST_F(HelloRun, AMessageFileThatIsAPipeIsReadWithoutWaiting) {
  const Moment moment{12, 0, 0, 0};
  // No writer ever opens this pipe, and a plain blocking open for reading would wait for one
  // forever.
  ASSERT_EQ(mkfifo((directory_ / "message").c_str(), 0666), 0);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote("", moment));
  EXPECT_EQ(std::filesystem::status(directory_ / "message").type(), std::filesystem::file_type::fifo);
}

// A directory that may not be written: an existing note is still replaced.
TEST_F(HelloRun, OldNoteReplacedInDirectoryThatMayNotBeWritten) {
  const Moment moment{11, 11, 11, 0};
  const std::string message = Records(4);
  WriteFile(directory_ / "message", message);
  WriteFile(directory_ / "hello.bb", std::string(1000, 'o'));
  // Comes after both files are made, since the mode forbids new names in the directory. Writing
  // into an existing file needs only that file's own permission; without an old note the same
  // directory ends the run with error 75.
  ASSERT_EQ(chmod(directory_.path().c_str(), 0555), 0);
  ExpectQuietSuccess(RunHello(directory_.path(), RunOptions().At(moment.Clock())));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"), ExpectedNote(message, moment));
}

}  // namespace
}  // namespace e2e
