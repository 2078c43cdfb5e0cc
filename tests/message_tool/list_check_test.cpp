// list and check on files with control bytes, zero bytes and a short last
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/note_model.h"
#include "tests/e2e/program_run.h"
#include "tests/message_tool/tool_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;

// Three records: plain text with a backslash, one with a tab, a carriage
// return, a zero byte, DEL and code page 437 letters, and a short last one.
const std::string kMixed = Record("Plain text, C:\\DOS  ") + Record(std::string("Tab\there\rzero") + '\0' +
                                                                    "\x7F" "end \x81\xE1\xFF") +
                           "short\x01";

// A backslash is doubled so that a listed "\x09" can only mean the byte 09h, never four characters
// of text. The spaces that end record 1 are left out of its line, and the last record is marked
// with its real size because it has fewer than 80 bytes.
TEST(List, ShowsEveryByteUnambiguously) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", kMixed);
  const ToolResult result = RunTool(directory.path(), {"list", "message"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "1: Plain text, C:\\\\DOS\n"
            "2: Tab\\x09here\\x0Dzero\\x00\\x7Fend \\x81\\xE1\\xFF\n"
            "3 (short, 6 bytes): short\\x01\n");
}

// Here the control bytes 01h, 09h, 0Dh and 7Fh and the letters 81h and E1h come out as UTF-8
// characters. 00h and FFh keep their escapes: both look blank in code page 437 and could not be
// told from a space. The backslash stays doubled in this form too.
TEST(List, Cp437ShowsTheDisplaysCharacters) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", kMixed);
  const ToolResult result = RunTool(directory.path(), {"list", "--cp437", "message"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "1: Plain text, C:\\\\DOS\n"
            "2: Tab\xE2\x97\x8Bhere\xE2\x99\xAAzero\\x00\xE2\x8C\x82" "end \xC3\xBC\xC3\x9F\\xFF\n"
            "3 (short, 6 bytes): short\xE2\x98\xBA\n");
}

// A file that cannot be opened gives exit 1, apart from the 2 of a bad command line, and no usage
// text.
TEST(List, MissingFileGivesTheSystemMessage) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"list", "message"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "hello-message: message: No such file or directory\n");
}

struct CheckCase {
  std::string name;
  // Written byte for byte; contents with a zero byte need a std::string built with an explicit
  // length, or they would end at that byte.
  std::string contents;
  int exitCode;
  std::string report;  // standard output
  bool reportStartsOnly = false;  // the report begins so (warnings of the odds follow)
};

// Bytes and records are counted from 1, and zero bytes are counted apart from control bytes. In
// ShortLastRecord, 83 bytes give a record count of 83 / 80 = 1.0375, so record 2 gets only the
// small share above 1: 1,516,189 + 56,851 = 1,573,040, all the tick counts of a day. In
// RecordsOf81Bytes, 2 x 81 = 162 bytes leave 2 bytes after two records of 80, hence the short
// record 3.
const std::vector<CheckCase> kCheckCases = {
    {"WholeRecordsOfText", Record("one") + Record("two \x81"), 0, ""},
    {"EmptyFile", "", 1, "message: empty: no records (the note gets 80 zero bytes)\n"},
    {"ShortLastRecord", Record("one") + "two", 1,
     "message: record 2 is short: 3 of 80 bytes (the note gets zero bytes after them)\n"
     "message: warning: record 1 (1516189 tick counts) is more than twice as likely as record 2 (56851)\n"},
    {"ControlBytes", Record("one") + Record("a\tb\x1B" "c\x7F"), 1,
     "message: record 2: 3 control bytes, the first 09h at byte 2\n"},
    {"LinesEndedByLineFeeds", "one\ntwo\n", 1,
     "message: record 1 is short: 8 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 1: 2 control bytes, the first 0Ah at byte 4\n"
     "message: the file holds line ends: it looks like text; make it with `hello-message make`\n"},
    {"LinesEndedByCarriageReturnLineFeed", Record("one").substr(0, 78) + "\r\n", 1,
     "message: record 1: 2 control bytes, the first 0Dh at byte 79\n"
     "message: the file holds line ends (CR LF): it looks like text; make it with `hello-message make`\n"},
    {"LineEndAfterTheLastRecord", Record("one") + Record("two") + "\n", 1,
     "message: record 3 is short: 1 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 3: 1 control byte, the first 0Ah at byte 1\n"
     "message: the file ends with a line end after its last record: take off its last byte\n", true},
    {"RecordsOf81Bytes", Record("one") + "." + Record("two") + ".", 1,
     "message: record 3 is short: 2 of 80 bytes (the note gets zero bytes after them)\n"
     "message: the file looks like records of 81 bytes, where a record holds 80; make it with `hello-message make`\n", true},
    {"ZeroBytes", Record(std::string("ab\0c", 4)) + std::string(80, '\0'), 1,
     "message: record 1: 1 zero byte, the first at byte 3\n"
     "message: record 2: 80 zero bytes, the first at byte 1\n"},
};

class Check : public ::testing::TestWithParam<CheckCase> {};

// The file is passed by its bare name, because the expected reports begin with the name as it was
// given.
TEST_P(Check, ReportsEachProblem) {
  const CheckCase& c = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", c.contents);
  const ToolResult result = RunTool(directory.path(), {"check", "message"});
  EXPECT_EQ(result.exitCode, c.exitCode);
  // Where only the start is compared, a shorter output still fails, since substr then returns less
  // than the report.
  EXPECT_EQ(c.reportStartsOnly ? result.out.substr(0, c.report.size()) : result.out, c.report);
  // Problems found in the file are the command's result, so they go to standard output even when
  // the exit code is 1.
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Check, ::testing::ValuesIn(kCheckCases),
                         [](const auto& test) { return test.param.name; });

TEST(Check, WarnsWhenRecordsCanNeverComeUp) {
  // 400,000 records share 1,573,040 tick counts: about four each, so some get
  // none. That is a warning, not a problem: the file itself is sound.
  constexpr size_t kRecords = 400000;
  const e2e::TempDirectory directory;
  std::string contents;
  contents.reserve(kRecords * 80);
  // Texts are numbered from 1, like the records. Each record is 80 bytes, so the file has no short
  // record that would be reported as a problem and turn the exit code to 1.
  for (size_t index = 0; index < kRecords; ++index) contents += Record("Message " + std::to_string(index + 1));
  e2e::WriteFile(directory / "message", contents);

  // Which records the model of the note chooses over a day, and the first it never does.
  std::vector<bool> chosen(kRecords + 1, false);
  // The count is a float, as in the note's model; 400,000 is far below 2^24 and so is held
  // exactly.
  const float count = note_model::RecordCount(contents.size());
  // Tick counts of a day run from 0 to 1,573,039; each is one possible draw.
  for (uint32_t ticks = 0; ticks < 1573040; ++ticks) {
    chosen[static_cast<size_t>(note_model::RecordNumber(note_model::Draw(ticks), count))] = true;
  }
  // Element 0 stands for no record and stays false, so it does not disturb this count.
  const size_t reachable = static_cast<size_t>(std::count(chosen.begin(), chosen.end(), true));
  // The search starts at element 1 to pass over the unused element 0. The distance is taken from
  // begin(), so it is the record number itself, with nothing to add.
  const size_t firstNever = static_cast<size_t>(std::find(chosen.begin() + 1, chosen.end(), false) - chosen.begin());
  // If every record could come up, the search would end at 400,001, which is no record, and the
  // expectations below would mean nothing.
  ASSERT_LT(reachable, kRecords);

  const ToolResult odds = RunTool(directory.path(), {"odds", "message"});
  ASSERT_EQ(odds.exitCode, 0);
  // The closing line feed keeps a longer number that merely begins with these digits from
  // matching.
  EXPECT_NE(odds.out.find("records that can come up: " + std::to_string(reachable) + "\n"), std::string::npos)
      << odds.out;
  // Many records share the count 0; the one named must be the lowest.
  EXPECT_NE(odds.out.find("fewest tick counts for one record: 0 (record " + std::to_string(firstNever) + ")\n"),
            std::string::npos)
      << odds.out;

  const ToolResult check = RunTool(directory.path(), {"check", "message"});
  EXPECT_EQ(check.exitCode, 0);
  // The comparison is exact, so this must be the only line: no warning about uneven chances may
  // stand beside it.
  EXPECT_EQ(check.out, "message: warning: " + std::to_string(kRecords - reachable) +
                           " of 400000 records can never come up (record " + std::to_string(firstNever) +
                           " is the first)\n");
}

}  // namespace
}  // namespace message_tool_test
