// list and check on files with control bytes, zero bytes, UTF-8 text and a
// short last record, and check on files that hello cannot open for writing.
#include <errno.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/note_model.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;
using e2e::Repeat;

// Three records: plain text with a backslash, one with a tab, a carriage
// return, a zero byte, DEL and code page 437 letters, and a short last one.
const std::string kMixed = Record("Plain text, C:\\DOS  ") +
                           Record(std::string("Tab\there\rzero") + '\0' +
                                  "\x7F"
                                  "end \x81\xE1\xFF") +
                           "short\x01";

// Records shown as text (the default), as ASCII and as code page 437.
struct ShowCase {
  std::string name;
  std::string record;
  std::string option;  // "" for the default
  std::string shown;   // the record's line after "1: "
};

// UTF-8 text: a German word, a Russian one, a character of four bytes.
const std::string kUtf8Text = "t\xC3\xB6tet \xD0\x9C\xD0\xB8\xD1\x80 \xF0\x9F\x98\x80";
// U+0080 and U+009F (control characters), U+00A0 (the first that is not), a
// sequence cut short, a lone lead byte, an overlong form, a byte that leads no
// character before three that would follow one.
const std::string kUtf8Edges =
    "\xC2\x80|\xC2\x9F|\xC2\xA0|\xE2\x82"
    "c\xC3|\xC0\xAF|\x81\x80\x80\x80";

// clang-format off
const std::vector<ShowCase> kShowCases = {
    {"Utf8TextStandsAsItIs", kUtf8Text, "", kUtf8Text},
    {"AsciiEscapesUtf8Text", kUtf8Text, "--ascii",
     "t\\xC3\\xB6tet \\xD0\\x9C\\xD0\\xB8\\xD1\\x80 \\xF0\\x9F\\x98\\x80"},
    {"ControlCharactersAndBrokenSequencesAreEscaped", kUtf8Edges, "",
     "\\xC2\\x80|\\xC2\\x9F|\xC2\xA0|\\xE2\\x82" "c\\xC3|\\xC0\\xAF|\\x81\\x80\\x80\\x80"},
    {"ControlBytesAreEscapedAsText", "a\tb\x7F\\", "", "a\\x09b\\x7F\\\\"},
    {"BlankRecordShowsNothing", "", "", ""},
    {"Cp437ShowsTheDisplaysCharacters", "\x82t\x82 \x01", "--cp437", "\xC3\xA9t\xC3\xA9 \xE2\x98\xBA"},
};
// clang-format on

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, ListAndPickShowTheRecordSo) {
  const ShowCase& c = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record(c.record));
  std::vector<std::string> list = {"list", "message"};
  std::vector<std::string> pick = {"pick", "message", "10:00"};
  if (!c.option.empty()) list.push_back(c.option), pick.push_back(c.option);
  const ToolResult listed = RunTool(directory.path(), list);
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_EQ(listed.out, "1: " + c.shown + "\n");
  const ToolResult picked = RunTool(directory.path(), pick);
  EXPECT_EQ(picked.out.substr(picked.out.rfind("\n1: ")), "\n1: " + c.shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, Show, ::testing::ValuesIn(kShowCases),
                         [](const auto& test) { return test.param.name; });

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

TEST(List, Cp437ShowsTheDisplaysCharacters) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", kMixed);
  const ToolResult result = RunTool(directory.path(), {"list", "--cp437", "message"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "1: Plain text, C:\\\\DOS\n"
            "2: Tab\xE2\x97\x8Bhere\xE2\x99\xAAzero\\x00\xE2\x8C\x82"
            "end \xC3\xBC\xC3\x9F\\xFF\n"
            "3 (short, 6 bytes): short\xE2\x98\xBA\n");
}

TEST(List, ReadsStandardInput) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"list", "-"}, Record("one") + "tw\x01");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "1: one\n2 (short, 3 bytes): tw\\x01\n");
}

// A folder given as the file, or as standard input, is named as one by every
// command that reads a message file.
TEST(Folder, IsNamedAsOne) {
  const e2e::TempDirectory directory;
  ToolSetup folderInput;
  folderInput.input = Stream::Folder;
  for (const char* command : {"list", "check", "pick", "odds"}) {
    const ToolResult named = RunTool(directory.path(), {command, "."});
    EXPECT_EQ(named.exitCode, 1) << command;
    EXPECT_EQ(named.err, "hello-message: .: Is a directory\n") << command;
    const ToolResult input = RunTool(directory.path(), {command, "-"}, "", {}, folderInput);
    EXPECT_EQ(input.exitCode, 1) << command;
    EXPECT_EQ(input.err, "hello-message: standard input: Is a directory\n") << command;
  }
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
  std::string contents;
  int exitCode;
  std::string report;             // standard output
  bool reportStartsOnly = false;  // the report begins so (warnings of the odds follow)
};

const std::string kMakeIt = "make it with `hello-message make`";

// clang-format off
const std::vector<CheckCase> kCheckCases = {
    {"WholeRecordsOfText", Record("one") + Record("two \x81"), 0, ""},
    {"EmptyFile", "", 1, "message: 1 problem\nmessage: empty: no records (the note gets 80 zero bytes)\n"},
    {"ShortLastRecord", Record("one") + "two", 1,
     "message: 1 problem\n"
     "message: record 2 is short: 3 of 80 bytes (the note gets zero bytes after them)\n"
     "message: warning: record 1 (1516189 tick counts) is more than twice as likely as record 2 (56851)\n"},
    {"ControlBytes", Record("one") + Record("a\tb\x1B" "c\x7F"), 1,
     "message: 1 problem\nmessage: record 2: 3 control bytes, the first 09h at byte 2\n"},
    {"BlankRecord", Record("one") + Record(""), 1,
     "message: 1 problem\nmessage: record 2 is blank (the note gets an empty message)\n"},
    {"Utf8MarkAtTheStart", Record("\xEF\xBB\xBFone") + Record("two"), 1,
     "message: 1 problem\n"
     "message: record 1 begins with a UTF-8 byte-order mark (EFh BBh BFh), which the note shows as text\n"},
    {"Utf8MarkLaterIsText", Record("one") + Record("\xEF\xBB\xBFtwo"), 0, ""},
    {"Utf16Text", std::string("\xFF\xFEo\0n\0e\0\n\0", 10), 1,
     "message: 3 problems\n"
     "message: likely cause: the file is UTF-16 text: save the text as UTF-8 and " + kMakeIt + "\n"
     "message: record 1 is short: 10 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 1: 1 control byte, the first 0Ah at byte 9\n"
     "message: record 1: 4 zero bytes, the first at byte 4\n"},
    {"Utf16BigEndianText", std::string("\xFE\xFF\0o", 4), 1,
     "message: 2 problems\nmessage: likely cause: the file is UTF-16 text: save the text as UTF-8 and " + kMakeIt + "\n",
     true},
    // The mark is told by the file's first two bytes, whatever follows them.
    {"Utf16TextOfSeveralRecords", "\xFE\xFF" + Repeat(std::string("\0o", 2), 99), 1,
     "message: 4 problems\nmessage: likely cause: the file is UTF-16 text: save the text as UTF-8 and " + kMakeIt + "\n",
     true},
    {"LinesEndedByLineFeeds", "one\ntwo\n", 1,
     "message: 2 problems\n"
     "message: likely cause: the file holds line ends: it looks like text; " + kMakeIt + "\n"
     "message: record 1 is short: 8 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 1: 2 control bytes, the first 0Ah at byte 4\n"},
    {"LinesEndedByCarriageReturnLineFeed", Record("one").substr(0, 78) + "\r\n", 1,
     "message: 1 problem\n"
     "message: likely cause: the file holds line ends (CR LF): it looks like text; " + kMakeIt + "\n"
     "message: record 1: 2 control bytes, the first 0Dh at byte 79\n"},
    {"LineEndAfterTheLastRecord", Record("one") + Record("two") + "\n", 1,
     "message: 2 problems\n"
     "message: likely cause: the file ends with a line end after its last record: take off its last byte\n"
     "message: record 3 is short: 1 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 3: 1 control byte, the first 0Ah at byte 1\n", true},
    {"RecordsOf81Bytes", Record("one") + "." + Record("two") + ".", 1,
     "message: 1 problem\n"
     "message: likely cause: the file looks like records of 81 bytes, where a record holds 80; " + kMakeIt + "\n"
     "message: record 3 is short: 2 of 80 bytes (the note gets zero bytes after them)\n", true},
    {"ZeroBytes", Record(std::string("ab\0c", 4)) + std::string(80, '\0'), 1,
     "message: 2 problems\n"
     "message: record 1: 1 zero byte, the first at byte 3\n"
     "message: record 2: 80 zero bytes, the first at byte 1\n"},
};
// clang-format on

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

// A text file of many lines: the count and the likely cause come first, then
// the first 20 problems and how many more there are; --all shows them all.
TEST(Check, ShowsTheFirstTwentyProblemsUnlessAll) {
  const e2e::TempDirectory directory;
  std::string contents;
  for (int index = 1; index <= 30; ++index) contents += Record("line " + std::to_string(index) + "\x07");
  e2e::WriteFile(directory / "message", contents);
  std::string problems;
  for (int index = 1; index <= 30; ++index) {
    const std::string number = std::to_string(index);
    problems += "message: record " + number + ": 1 control byte, the first 07h at byte " +
                std::to_string(5 + number.size() + 1) + "\n";
    if (index == 20) problems += "message: 10 more not shown (--all shows every one)\n";
  }
  const std::string first20 = problems.substr(0, problems.find('\n', problems.find("more not shown")) + 1);
  const ToolResult some = RunTool(directory.path(), {"check", "message"});
  EXPECT_EQ(some.exitCode, 1);
  EXPECT_EQ(some.out, "message: 30 problems\n" + first20);
  const ToolResult all = RunTool(directory.path(), {"check", "--all", "message"});
  EXPECT_EQ(all.exitCode, 1);
  std::string every = problems;
  every.erase(every.find("message: 10 more"),
              std::string("message: 10 more not shown (--all shows every one)\n").size());
  EXPECT_EQ(all.out, "message: 30 problems\n" + every);
}

TEST(Check, ReadsStandardInput) {
  const e2e::TempDirectory directory;
  const ToolResult good = RunTool(directory.path(), {"check", "-"}, Record("one"));
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out, "");
  const ToolResult bad = RunTool(directory.path(), {"check", "-"}, "one\n");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out.substr(0, 31), "standard input: 2 problems\nstan");
}

// hello opens its message file for reading and writing: a file it may only
// read (mode 0444, as a user who is not root) stops it with error 75 at
// place 27, and check and pick say so, as hello shows it.
TEST(ReadOnly, CheckAndPickShowWhatHelloStopsWith) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  ASSERT_EQ(chmod((directory / "message").c_str(), 0444), 0);
  const std::string stops =
      "hello opens it for reading and writing, which fails: hello stops with "
      "\"Error 75  at pgm-ctr: 27 \" and exit code 75";
  ToolSetup setup;
  setup.unprivileged = true;
  const ToolResult check = RunTool(directory.path(), {"check", "message"}, "", {}, setup);
  EXPECT_EQ(check.exitCode, 1) << check.err;
  EXPECT_EQ(check.out, "message: 1 problem\nmessage: " + stops + "\n");
  const ToolResult pick = RunTool(directory.path(), {"pick", "message", "10:00"}, "", {}, setup);
  EXPECT_EQ(pick.exitCode, 0) << pick.err;
  EXPECT_EQ(pick.out, "10:00:00.00, tick count 655433: no record\n" + stops + "\n");
  const e2e::RunResult hello = e2e::RunHello(directory.path(), e2e::RunOptions().At("2026-12-22 10:00:00"));
  EXPECT_EQ(hello.exitCode, 75);
  EXPECT_NE(hello.err.find("Error 75  at pgm-ctr: 27 "), std::string::npos) << hello.err;
}

// The open for writing that fails, as the system answers it: access denied
// (another user's file), a read-only mount (a write-protected disk, error 70).
TEST(ReadOnly, EachRefusalGivesHellosError) {
  const struct {
    int errnoValue;
    const char* stops;
  } cases[] = {
      {EACCES, "\"Error 75  at pgm-ctr: 27 \" and exit code 75"},
      {EPERM, "\"Error 75  at pgm-ctr: 27 \" and exit code 75"},
      {EROFS, "\"Error 70  at pgm-ctr: 27 \" and exit code 70"},
  };
  for (const auto& test : cases) {
    const e2e::TempDirectory directory;
    e2e::WriteFile(directory / "message", Record("one"));
    const std::vector<std::string> fault = {"LD_PRELOAD=" HELLO_FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                            "FAULT_FUNCTION=open", "FAULT_CALL=2",
                                            "FAULT_ERRNO=" + std::to_string(test.errnoValue)};
    const ToolResult check = RunTool(directory.path(), {"check", "message"}, "", fault);
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find(std::string("which fails: hello stops with ") + test.stops), std::string::npos)
        << check.out;
  }
}

TEST(Check, WarnsWhenRecordsCanNeverComeUp) {
  // 400,000 records share 1,573,040 tick counts: about four each, so some get
  // none. That is a warning, not a problem: the file itself is sound.
  constexpr size_t kRecords = 400000;
  const e2e::TempDirectory directory;
  std::string contents;
  contents.reserve(kRecords * 80);
  for (size_t index = 0; index < kRecords; ++index) contents += Record("Message " + std::to_string(index + 1));
  e2e::WriteFile(directory / "message", contents);

  // Which records the model of the note chooses over a day, and the first it never does.
  std::vector<bool> chosen(kRecords + 1, false);
  const float count = note_model::RecordCount(contents.size());
  for (uint32_t ticks = 0; ticks < 1573040; ++ticks) {
    chosen[static_cast<size_t>(note_model::RecordNumber(note_model::Draw(ticks), count))] = true;
  }
  const size_t reachable = static_cast<size_t>(std::count(chosen.begin(), chosen.end(), true));
  const size_t firstNever = static_cast<size_t>(std::find(chosen.begin() + 1, chosen.end(), false) - chosen.begin());
  ASSERT_LT(reachable, kRecords);

  const ToolResult odds = RunTool(directory.path(), {"odds", "--all", "message"});
  ASSERT_EQ(odds.exitCode, 0);
  // --all gives a record that no tick count chooses its 0.
  EXPECT_NE(odds.out.find("\nrecord " + std::to_string(firstNever) + ": 0\n"), std::string::npos);
  EXPECT_EQ(std::count(odds.out.begin(), odds.out.end(), '\n'), 5 + 400000);
  EXPECT_NE(odds.out.find("records that can come up: " + std::to_string(reachable) + "\n"), std::string::npos)
      << odds.out;
  EXPECT_NE(odds.out.find("fewest tick counts for one record: 0 (record " + std::to_string(firstNever) + ")\n"),
            std::string::npos)
      << odds.out;

  const ToolResult check = RunTool(directory.path(), {"check", "message"});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "message: warning: " + std::to_string(kRecords - reachable) +
                           " of 400000 records can never come up (record " + std::to_string(firstNever) +
                           " is the first)\n");
}

}  // namespace
}  // namespace message_tool_test
