// make and add: text in, the exact bytes of the records out, and every refusal
// leaving nothing written.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;
using e2e::Repeat;

// One row of the table for make. Its test writes `files` into a fresh folder, runs the tool with
// "make" and `arguments`, gives it `input`, and compares the exit status, standard output and
// standard error with the last three values. Rows are filled in by position, so a field added or
// moved here shifts the values of all rows below it.
struct MakeCase {
  // Becomes the last part of the test's name through the function given to
  // INSTANTIATE_TEST_SUITE_P. GoogleTest takes only ASCII letters, digits and underscores there,
  // and no name twice in the table.
  std::string name;
  std::vector<std::string> arguments;  // after "make"
  std::string input;                   // standard input
  // Contents by file name, written before the tool starts. The map sorts them by name, but the
  // order of the records comes from `arguments`: {"a.txt", "-", "b.txt"} puts the record from
  // standard input between those of the two files.
  std::map<std::string, std::string> files;
  // Empty in the rows that expect exit status 1, even where good lines stand before the bad one:
  // "fine" followed by a line of 81 bytes must not give the record of "fine".
  std::string expected;  // standard output, byte for byte
  // A message does not imply a failure: rows that leave out blank lines, skip lines or cut them
  // expect 0 here and still name a message.
  int exitCode = 0;
  // As only a part is looked for, a row that must pin the end of a line includes its line feed.
  // "cut from 81 to 80 bytes\n" does not match a warning that goes on with ", before a UTF-8
  // character".
  std::string message;  // a part of standard error ("" for none at all)
};

// One byte short of a record, to place a character across its end. With the two bytes C3h A9h
// after it the line has 81 bytes; a cut at 80 would split the character, so 79 bytes stay and one
// blank fills the record. Constants used by the tables must be defined above them, since objects
// in one source file are initialized in the order of their definitions.
const std::string k79 = std::string(79, 'a');

// Standard error holds `message`, or nothing at all when it is empty.
void ExpectMessage(const std::string& err, const std::string& message) {
  // The empty case needs a comparison of its own: find("") succeeds at position 0 in any string,
  // so the search below would accept whatever the tool printed.
  if (message.empty()) {
    EXPECT_EQ(err, "");
  } else {
    // The whole of standard error is added to the failure, since the comparison itself would show
    // only two positions.
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

// Follows the code of a control byte other than 08h, as in "control byte 0Dh". It starts with a
// blank and has no line feed, so each row adds its own "\n".
const std::string kBlankHint = " (only tabs are taken, as blanks)";
// Goes with 08h, where the backspace itself is at fault. For "x\x07\by" the byte named is 07h in
// column 2, and the other hint applies.
const std::string kBackspaceHint = " (a backspace: only bold and underlined characters are read)";
// The closing line for exactly one refused line. Rows with more of them spell out the count and
// the plural, and rows of sayings use the word "saying", so this constant does not fit there.
const std::string kNothingWritten = "hello-message: 1 line cannot become a record; nothing written\n";

// Lines "line 1" to "line COUNT", and their records.
std::string NumberedLines(int count) {
  std::string lines;
  for (int index = 1; index <= count; ++index) lines += "line " + std::to_string(index) + "\n";
  return lines;
}
std::string NumberedRecords(int count) {
  // Must number its texts just as NumberedLines does, but without the line feed, which is no part
  // of a record. At 80 bytes each, 30000 records make 2400000 bytes.
  std::string records;
  for (int index = 1; index <= count; ++index) records += Record("line " + std::to_string(index));
  return records;
}

// clang-format off
const std::vector<MakeCase> kMakeCases = {
    {"LineFeeds", {}, "one\ntwo\n", {}, Record("one") + Record("two"), 0, ""},
    {"CarriageReturnLineFeedLosesBoth", {}, "one\r\ntwo\r\n", {}, Record("one") + Record("two"), 0, ""},
    {"LastLineWithoutLineEnd", {}, "one\ntwo", {}, Record("one") + Record("two"), 0, ""},
    {"BlankLinesAreLeftOutWithACount", {}, "one\n\ntwo\n \t \n", {}, Record("one") + Record("two"), 0,
     "hello-message: left out 2 blank lines\n"},
    {"ControlBytesAreRefusedWithFileLineAndColumn", {}, "a\rb\nfine\n\x08x\n", {}, "", 1,
     "hello-message: standard input:1:2: control byte 0Dh" + kBlankHint + "\n" +
         "hello-message: standard input:3:1: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: 2 lines cannot become a record; nothing written\n"},
    {"ABellIsRefusedAtItsColumn", {}, "Ding\x07!\n", {}, "", 1,
     "hello-message: standard input:1:5: control byte 07h" + kBlankHint + "\n" + kNothingWritten},
    {"ColumnsCountATabAndAUtf8CharacterAsOne", {}, "\xC3\xA9\tb\x7F\n", {}, "", 1, "standard input:1:4: control byte 7Fh"},
    {"TabsBecomeBlanksToTheNextMultipleOfEight", {}, "a\tb\t\tc\n", {},
     Record("a" + std::string(7, ' ') + "b" + std::string(15, ' ') + "c"), 0, ""},
    {"TabsCountAUtf8CharacterAsOneColumn", {}, "\xC3\xA9\tx\n", {}, Record("\xC3\xA9" + std::string(7, ' ') + "x"), 0,
     ""},
    {"BlanksOfATabCountInTheLength", {}, std::string(75, 'a') + "\tb\n", {}, "", 1,
     "standard input:1: 81 bytes, more than a record holds (80)"},
    // Overstrike as a terminal shows it: bold and underlined characters, in
    // either order and over several characters at once, a UTF-8 one too.
    {"OverstrikeIsReadAsATerminalShowsIt", {}, "*__\b\bUN*lucky\nB\bBold x\b_\n_\b\xC3\xA9t\xC3\xA9\b\xC3\xA9\na \b_b\n", {},
     Record("*UN*lucky") + Record("Bold x") + Record("\xC3\xA9t\xC3\xA9") + Record("a b"), 0, ""},
    {"OtherBackspacesAreRefusedAtTheirColumn", {}, "ab\bc\n\bx\nab\b\nx\t\by\nx\x07\by\n\t\b\tx\n_\b\x07\n", {}, "", 1,
     "hello-message: standard input:1:3: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: standard input:2:1: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: standard input:3:3: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: standard input:4:3: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: standard input:5:2: control byte 07h" + kBlankHint + "\n" +
         "hello-message: standard input:6:2: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: standard input:7:2: control byte 08h" + kBackspaceHint + "\n" +
         "hello-message: 7 lines cannot become a record; nothing written\n"},
    {"OverstrikeOfBytesThatAreNotUtf8", {}, "\xE9\b\xE9t_\b\xE9\n", {}, Record("\xE9t\xE9"), 0, ""},
    {"AFaultAfterOverstrikeIsNamedAtItsColumnInTheFile", {}, "B\bBx\x07\n", {}, "", 1,
     "hello-message: standard input:1:5: control byte 07h" + kBlankHint + "\n" + kNothingWritten},
    {"OverstrikeShortensALongLine", {}, std::string(80, 'x') + "\b_\n", {}, std::string(80, 'x'), 0, ""},
    {"EveryLineThatDoesNotFitIsNamed", {}, "fine\n" + std::string(81, 'x') + "\nok\n" + std::string(82, 'y') + "\n", {},
     "", 1,
     "hello-message: standard input:2: 81 bytes, more than a record holds (80)\n"
     "hello-message: standard input:4: 82 bytes, more than a record holds (80)\n"
     "hello-message: 2 lines cannot become a record; nothing written\n"},
    {"SkipLeavesOutLongLinesAndCountsThem", {"--skip"}, "one\n" + std::string(81, 'x') + "\ntwo\n" + std::string(90, 'y'),
     {}, Record("one") + Record("two"), 0, "hello-message: left out 2 lines longer than 80 bytes\n"},
    {"SkipLeavesOutAndNamesLinesWithControlBytes", {"--skip"}, "one\nDing\x07!\nt\xC3\xA9\x1B[0m\n", {}, Record("one"), 0,
     "hello-message: standard input:2:5: left out: control byte 07h" + kBlankHint + "\n" +
         "hello-message: standard input:3:3: left out: control byte 1Bh" + kBlankHint + "\n" +
         "hello-message: left out 2 lines that cannot become a record (named above)\n"},
    {"SkipLeavesOutALongLineWithControlBytes", {"--skip"}, "one\n" + std::string(81, 'x') + "\b\n", {}, Record("one"), 0,
     "hello-message: left out 1 line longer than 80 bytes\n"},
    {"SkipInCp437CountsCharacters", {"--skip", "--cp437"}, "ok\n" + Repeat("\xC3\xBC", 79) + "\x08\n", {}, Record("ok"),
     0, "standard input:2:80: left out: control byte 08h"},
    {"SkipInCp437LeavesOutALongLineForItsLength", {"--skip", "--cp437"},
     "ok\n" + std::string(90, 'a') + "\xE2\x82\xAC\n", {}, Record("ok"), 0,
     "hello-message: left out 1 line longer than 80 bytes\n"},
    // Tabs make a line of few bytes a record over 80.
    {"SkipLeavesOutALineThatItsTabsMakeLong", {"--skip"}, "ok\n" + std::string(10, '\t') + "x\n", {}, Record("ok"), 0,
     "hello-message: left out 1 line longer than 80 bytes\n"},
    {"TruncateStillRefusesControlBytes", {"--truncate"}, "x\x07\n", {}, "", 1, "standard input:1:2: control byte 07h"},
    {"FortuneTakesALineOfOneCharacterAsAnyOther", {"--fortune"}, "I\nwas.\n%\nA\n%\n", {},
     Record("I was.") + Record("A"), 0, ""},
    {"FortuneJoinsTheLinesOfASaying", {"--fortune"}, "First saying\n  on two lines.\n%\n%\nSecond.\n\t\t-- Someone\n\n%\n",
     {}, Record("First saying on two lines.") + Record("Second. -- Someone"), 0, ""},
    {"FortuneWithoutALastSeparator", {"--fortune"}, "%\nOnly one\r\n", {}, Record("Only one"), 0, ""},
    {"FortuneTrimsBothEndsOfEachLine", {"--fortune"}, "  one  \n\ttwo \n%\n", {}, Record("one two"), 0, ""},
    {"FortuneLeavesOutALineOfBlanksInASaying", {"--fortune"}, "one\n \t \ntwo\n%\n", {}, Record("one two"), 0, ""},
    {"FortuneTrimsOnlyBlanksAndTabs", {"--fortune"}, "#C# \t\n.#\n", {}, Record("#C# .#"), 0, ""},
    {"FortuneNamesTheFirstLineOfALongSaying", {"--fortune"}, "ok\n%\n" + std::string(50, 'x') + "\n" + std::string(40, 'y'),
     {}, "", 1,
     "hello-message: standard input:3: 91 bytes, more than a record holds (80)\n"
     "hello-message: 1 saying cannot become a record; nothing written\n"},
    {"FortuneNamesTheLineAndColumnOfAByte", {"--fortune"}, "ok\n%\nfirst line\n  second \x07line\nthird\n%\n", {}, "", 1,
     "hello-message: standard input:4:10: control byte 07h"},
    {"FortuneNamesAByteOnTheLastLineOfASaying", {"--fortune"}, "one\ntwo\x07\n%\n", {}, "", 1,
     "standard input:2:4: control byte 07h"},
    {"FortuneSkip", {"--fortune", "--skip"}, "ok\n%\n" + std::string(50, 'x') + "\n" + std::string(40, 'y') + "\n%\nend\n",
     {}, Record("ok") + Record("end"), 0, "hello-message: left out 1 saying longer than 80 bytes\n"},
    {"EightyBytesFit", {}, std::string(80, 'x') + "\n", {}, std::string(80, 'x'), 0, ""},
    {"EightyOneBytesAreRefused", {}, "fine\n" + std::string(81, 'x') + "\n", {}, "", 1,
     "standard input:2: 81 bytes, more than a record holds (80)"},
    {"TruncateCutsAndWarns", {"--truncate"}, std::string(81, 'x') + "y\n", {}, std::string(80, 'x'), 0,
     "standard input:1: warning: cut from 82 to 80 bytes"},
    {"TruncateCutsBeforeAUtf8Character", {"--truncate"}, k79 + "\xC3\xA9" + "\n", {}, k79 + " ", 0,
     "standard input:1: warning: cut from 81 to 79 bytes, before a UTF-8 character"},
    {"TruncateCutsBeforeAFourByteCharacter", {"--truncate"}, std::string(77, 'a') + "\xF0\x9F\x98\x80" + "\n", {},
     Record(std::string(77, 'a')), 0, "cut from 81 to 77 bytes, before a UTF-8 character"},
    {"TruncateInCp437CutsAtEighty", {"--truncate", "--cp437"}, Repeat("\xC3\xBC", 81) + "\n", {},
     std::string(80, '\x81'), 0, "cut from 81 to 80 bytes\n"},
    // In code page 437 a byte of 80h to BFh is a character of its own, never
    // a part of one.
    {"TruncateInCp437CutsAtEightyWhateverTheBytes", {"--truncate", "--cp437"}, k79 + "\xC3\xBC\xC3\xBC\n", {},
     k79 + "\x81", 0, "cut from 81 to 80 bytes\n"},
    // No UTF-8 character is longer than 4 bytes: a cut steps back over 3
    // continuation bytes at most.
    {"TruncateStepsBackNoFurtherThanACharacter", {"--truncate"}, std::string(77, 'a') + "\x80\x80\x80\x80\n", {},
     std::string(77, 'a') + "\x80\x80\x80", 0, "cut from 81 to 80 bytes\n"},
    {"TruncateCutsAfterAWholeUtf8Character", {"--truncate"}, k79.substr(1) + "\xC3\xA9" + "zz\n", {},
     k79.substr(1) + "\xC3\xA9", 0, "cut from 82 to 80 bytes"},
    // No record left: an error, and nothing written.
    {"NoInput", {}, "", {}, "", 1, "hello-message: no lines to make records of; nothing written\n"},
    {"OnlyBlankLines", {}, "\n \n", {}, "", 1,
     "hello-message: left out 2 blank lines\nhello-message: no record is left of 2 lines; nothing written\n"},
    {"EveryLineLeftOutForItsLength", {"--skip"}, std::string(81, 'x') + "\n", {}, "", 1,
     "hello-message: left out 1 line longer than 80 bytes\n"
     "hello-message: no record is left of 1 line; nothing written\n"},
    {"OnlySeparatorsOfSayings", {"--fortune"}, "%\n%\n", {}, "", 1,
     "hello-message: no sayings to make records of; nothing written\n"},
    // Byte-order marks, as Notepad writes them.
    {"Utf8MarkIsDropped", {}, "\xEF\xBB\xBFone\ntwo\n", {}, Record("one") + Record("two"), 0, ""},
    {"Utf8MarkTakesNoColumn", {}, "\xEF\xBB\xBF\x07\n", {}, "", 1, "standard input:1:1: control byte 07h"},
    {"Utf8MarkOfEachFileIsDropped", {"a.txt", "b.txt"}, "", {{"a.txt", "\xEF\xBB\xBFx\n"}, {"b.txt", "\xEF\xBB\xBFy"}},
     Record("x") + Record("y"), 0, ""},
    {"Utf16LittleEndianIsNamed", {}, std::string("\xFF\xFEo\0n\0", 6), {}, "", 1,
     "hello-message: standard input: UTF-16 text (little-endian, as Notepad saves \"Unicode\"): save it as UTF-8\n"},
    {"Utf16BigEndianIsNamed", {"u.txt"}, "", {{"u.txt", std::string("\xFE\xFF\0o", 4)}}, "", 1,
     "hello-message: u.txt: UTF-16 text (big-endian, as Notepad saves \"Unicode\"): save it as UTF-8\n"},
    {"BytesPassAsTheyAre", {}, "Gr\xC3\xBC\xC3\x9F" "e\n", {}, Record("Gr\xC3\xBC\xC3\x9F" "e"), 0, ""},
    {"Cp437ConvertsUtf8", {"--cp437"}, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x96\x91\n", {}, Record("Gr\x81\xE1" "e \xB0"), 0, ""},
    {"Cp437TabsCountACharacterAsOneColumn", {"--cp437"}, "\xC3\xA9\tx\n", {}, Record("\x82" + std::string(7, ' ') + "x"),
     0, ""},
    {"Cp437CountsConvertedBytes", {"--cp437"}, Repeat("\xC3\xBC", 80) + "\n", {}, std::string(80, '\x81'), 0, ""},
    {"Cp437GivesPunctuationItsPlainForm", {"--cp437"},
     "\xE2\x80\x93 \xE2\x80\x94 \xE2\x80\x98x\xE2\x80\x99 \xE2\x80\x9Cy\xE2\x80\x9D wait\xE2\x80\xA6\n", {},
     Record("- - 'x' \"y\" wait..."), 0, ""},
    {"Cp437EllipsisTakesThreeBytes", {"--cp437"}, std::string(78, 'a') + "\xE2\x80\xA6\n", {}, "", 1,
     "standard input:1: 81 bytes, more than a record holds (80)"},
    {"Cp437RefusesAMissingCharacter", {"--cp437"}, "ok\nprice: 5 \xE2\x82\xAC\n", {}, "", 1,
     "hello-message: standard input:2:10: U+20AC '\xE2\x82\xAC' is not in code page 437\n" + kNothingWritten},
    {"Cp437RefusesAFourByteCharacter", {"--cp437"}, "x\xF0\x9F\x98\x80\n", {}, "", 1,
     "hello-message: standard input:1:2: U+1F600 '\xF0\x9F\x98\x80' is not in code page 437\n"},
    {"Cp437SkipLeavesOutAMissingCharacter", {"--cp437", "--skip"}, "ok\nprice: 5 \xE2\x82\xAC\n", {}, Record("ok"), 0,
     "hello-message: standard input:2:10: left out: U+20AC '\xE2\x82\xAC' is not in code page 437\n"
     "hello-message: left out 1 line that cannot become a record (named above)\n"},
    {"Cp437RefusesWhatIsNotUtf8", {"--cp437"}, "caf\xE9\n", {}, "", 1,
     "hello-message: standard input:1:4: not UTF-8 text (byte E9h)\n"},
    // Overlong forms, and the first and last surrogate, which no text holds.
    {"Cp437RefusesOverlongFormsAndSurrogates", {"--cp437"}, "a\xC0\xAF\nb\xE0\x80\xAF\nc\xED\xA0\x80\nd\xED\xBF\xBF\n", {},
     "", 1,
     "hello-message: standard input:1:2: not UTF-8 text (byte C0h)\n"
     "hello-message: standard input:2:2: not UTF-8 text (byte E0h)\n"
     "hello-message: standard input:3:2: not UTF-8 text (byte EDh)\n"
     "hello-message: standard input:4:2: not UTF-8 text (byte EDh)\n"},
    // A file is read in blocks of 128 KiB: lines run across them, and a CR LF
    // may fall in two.
    {"LinesRunAcrossBlocks", {}, NumberedLines(30000), {}, NumberedRecords(30000), 0, ""},
    {"ALineEndInTwoBlocks", {}, "ok\n" + std::string(131068, 'x') + "\r\nfine\n", {}, "", 1,
     "hello-message: standard input:2: 131068 bytes, more than a record holds (80)\n" + kNothingWritten},
    // Of a line over 64 KiB only the start is kept: it is named by its length,
    // whatever else it holds.
    {"ALineOverTheKeptPartIsNamedByItsLength", {}, "ok\n" + std::string(100000, 'x') + "\n", {}, "", 1,
     "hello-message: standard input:2: 100000 bytes, more than a record holds (80)\n" + kNothingWritten},
    {"SkipLeavesOutALineOverTheKeptPart", {"--skip"}, "ok\n" + std::string(100000, 'x') + "\b_\n", {}, Record("ok"), 0,
     "hello-message: left out 1 line longer than 80 bytes\n"},
    {"TruncateCutsALineOverTheKeptPart", {"--truncate"}, Repeat("\xC3\xA9", 50000) + "\r\n", {},
     Repeat("\xC3\xA9", 40), 0, "hello-message: standard input:1: warning: cut from 100000 to 80 bytes\n"},
    // The kept start ends before a UTF-8 character, not inside it (which code
    // page 437 would name as no UTF-8).
    {"ALineOverTheKeptPartIsKeptToACharacter", {"--cp437"}, "x" + Repeat("\xC3\xA9", 50000) + "\n", {}, "", 1,
     "standard input:1: 100001 bytes, more than a record holds (80)"},
    {"ALineOverTheKeptPartIsNamedAtAFaultInItsStart", {}, "x\x07" + std::string(100000, 'y'), {}, "", 1,
     "hello-message: standard input:1:2: control byte 07h" + kBlankHint + "\n" + kNothingWritten},
    {"FortuneNamesASayingOverTheKeptPartByItsLength", {"--fortune"},
     "ok\n%\n" + Repeat(std::string(99, 's') + "\n", 1000) + "%\n", {}, "", 1,
     "hello-message: standard input:3: 99999 bytes, more than a record holds (80)\n"
     "hello-message: 1 saying cannot become a record; nothing written\n"},
    // Of a line over the kept part the bytes count from its first that is not blank.
    {"FortuneCountsALineOfBlanksOverTheKeptPart", {"--fortune", "--skip"}, "%\n" + std::string(70000, ' ') + "x\n%\nok\n",
     {}, Record("ok"), 0, "hello-message: left out 1 saying longer than 80 bytes\n"},
    {"FortuneCountsALineOverTheKeptPart", {"--fortune"}, "%\n  " + std::string(70000, 'z') + "   \nnext\n%\nok\n", {},
     "", 1,
     "hello-message: standard input:2: 70008 bytes, more than a record holds (80)\n"
     "hello-message: 1 saying cannot become a record; nothing written\n"},
    {"FilesInOrderAndNamedInErrors", {"a.txt", "b.txt"}, "", {{"a.txt", "first\n"}, {"b.txt", "x\n" + k79 + "zz\n"}},
     "", 1, "b.txt:2: 81 bytes"},
    {"FilesInOrder", {"a.txt", "-", "b.txt"}, "middle\n", {{"a.txt", "first\n"}, {"b.txt", "second\nthird"}},
     Record("first") + Record("middle") + Record("second") + Record("third"), 0, ""},
    {"MissingFileGivesTheSystemMessage", {"missing.txt"}, "", {}, "", 1, "missing.txt: No such file or directory"},
    {"FolderIsNamed", {"."}, "", {}, "", 1, "hello-message: .: Is a directory\n"},
};
// clang-format on

class Make : public ::testing::TestWithParam<MakeCase> {};

// Runs once for each row of kMakeCases. The checks are EXPECT, not ASSERT, so a failing row shows
// its exit status, output and message together.
TEST_P(Make, WritesExactlyTheseBytes) {
  const MakeCase& c = GetParam();
  // Made anew for each row, so no row can find a file that another one wrote; "missing.txt"
  // depends on that.
  const e2e::TempDirectory directory;
  // Written under the same plain names that the rows pass as arguments. Error messages repeat the
  // name as given, such as "b.txt:2: 81 bytes", so a row needs no path of the temporary folder.
  for (const auto& [name, contents] : c.files) e2e::WriteFile(directory / name, contents);
  std::vector<std::string> arguments = {"make"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  // Standard input is given to every row, empty where the row reads files only. It counts when no
  // file is named or when "-" stands among the names.
  const ToolResult result = RunTool(directory.path(), arguments, c.input);
  EXPECT_EQ(result.exitCode, c.exitCode);
  // Both sides are std::string, so the length and the padding blanks count, and a zero byte would
  // not end the comparison early.
  EXPECT_EQ(result.out, c.expected);
  ExpectMessage(result.err, c.message);
}

// The tests are registered under "Cases/Make", apart from the plain suite "Make" that the TEST
// macros below form. That is why both kinds can use the same name here.
INSTANTIATE_TEST_SUITE_P(Cases, Make, ::testing::ValuesIn(kMakeCases),
                         [](const auto& test) { return test.param.name; });

// Each file is closed once read: more files than the process may hold open.
TEST(Make, ReadsMoreFilesThanCanBeOpenAtOnce) {
  // The names run from f0 to f99 and each file holds its own name as its only line, so a record
  // tells which file it came from.
  const e2e::TempDirectory directory;
  std::vector<std::string> arguments = {"make"};
  std::string expected;
  // Arguments and expected records grow in the same step, in number order. An output sorted by
  // name would fail, since f10 would then come before f2.
  for (int index = 0; index < 100; ++index) {
    const std::string name = "f" + std::to_string(index);
    e2e::WriteFile(directory / name, name + "\n");
    arguments.push_back(name);
    expected += Record(name);
  }
  // The limit of 64 is below the 100 files to read. A tool that kept each file open would run out
  // of descriptors before the last one and fail.
  ToolSetup setup;
  setup.openFiles = 64;  // room for an emulator's or a sanitizer's own
  // The empty input and the empty environment list are there only to reach the last parameter, the
  // setup.
  const ToolResult result = RunTool(directory.path(), arguments, "", {}, setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

TEST(Make, MakesTheSampleMessageFile) {
  const e2e::TempDirectory directory;
  // HELLO_SOURCE_DIR must expand to a string literal, because it is joined to the path by placing
  // the two literals side by side.
  const ToolResult result = RunTool(directory.path(), {"make", HELLO_SOURCE_DIR "/sample/greetings.txt"});
  EXPECT_EQ(result.exitCode, 0);
  // The two sample files are tied together: a change to greetings.txt, or to how make forms
  // records, needs a matching change to the file "message", byte for byte.
  EXPECT_EQ(result.out, e2e::ReadFile(HELLO_SOURCE_DIR "/sample/message"));
}

// One row of the table for add. The file "message" starts as `before`, the tool gets the texts as
// arguments, and the file must end as `after`. There is no field for standard output, since the
// test expects it empty for all rows.
struct AddCase {
  // Follows the same rules as the names of the make rows: unique in this table and fit for a
  // GoogleTest name.
  std::string name;
  // An empty string still makes a file, of length 0. A file that does not exist is a different
  // case, which the AddToMissingFile tests cover.
  std::string before;                  // the file's contents first
  std::vector<std::string> arguments;  // after "add FILE"
  // Equal to `before` in the rows that expect exit status 1. A file of 84 bytes, one record and
  // "tail", stays at 84: appending there would start the new record at offset 84, which is no
  // multiple of 80.
  std::string after;                   // the file's contents afterwards
  int exitCode = 0;
  // Checked as in the make table: a part of standard error, or "" when nothing at all may be
  // printed.
  std::string message;
};

// clang-format off
const std::vector<AddCase> kAddCases = {
    {"ToAnEmptyFile", "", {"one", "two"}, Record("one") + Record("two"), 0, ""},
    {"AfterTheLastRecord", Record("one"), {"two"}, Record("one") + Record("two"), 0, ""},
    {"Cp437", Record("one"), {"--cp437", "\xC3\xA9t\xC3\xA9"}, Record("one") + Record("\x82t\x82"), 0, ""},
    {"TruncateCuts", "", {"--truncate", std::string(90, 'z')}, std::string(80, 'z'), 0, "argument 1: warning: cut"},
    {"RefusesAFileOfNoWholeRecords", Record("one") + "tail", {"two"}, Record("one") + "tail", 1,
     "hello-message: message: 84 bytes is no whole number of 80-byte records (4 left over): a new record would not "
     "start at a record boundary; nothing added\n"},
    {"OneLongTextAddsNothing", Record("one"), {"fine", std::string(81, 'x')}, Record("one"), 1,
     "argument 2: 81 bytes, more than a record holds (80)"},
    {"RefusesALineEndInAText", "", {"two\nlines"}, "", 1,
     "hello-message: argument 1: holds a line end; give each record as an argument of its own\n"
     "hello-message: 1 text cannot become a record; nothing added\n"},
    {"RefusesABlankText", Record("one"), {"two", " \t "}, Record("one"), 1,
     "hello-message: argument 2: blank: a record of blanks only makes an empty message\n"
     "hello-message: 1 text cannot become a record; nothing added\n"},
    {"RefusesAnEmptyText", "", {""}, "", 1, "argument 1: blank"},
    {"NamesTheColumnOfAControlByte", "", {"ok", "ab\x07", "\x1B"}, "", 1,
     "hello-message: argument 2, column 3: control byte 07h (only tabs are taken, as blanks)\n"
     "hello-message: argument 3, column 1: control byte 1Bh (only tabs are taken, as blanks)\n"
     "hello-message: 2 texts cannot become a record; nothing added\n"},
    {"ReadsOverstrike", "", {"B\bBold"}, Record("Bold"), 0, ""},
    {"Cp437Punctuation", "", {"--cp437", "a\xE2\x80\x94" "b"}, Record("a-b"), 0, ""},
    {"SkipThatLeavesOutEveryTextAddsNothing", Record("one"), {"--skip", std::string(81, 'x')}, Record("one"), 1,
     "hello-message: left out 1 text longer than 80 bytes\n"
     "hello-message: no record is left of 1 text; nothing added\n"},
};
// clang-format on

class Add : public ::testing::TestWithParam<AddCase> {};

// Runs once for each row of kAddCases. The file is read back after failed runs too, because a
// refusal has to leave it unchanged and not only return 1.
TEST_P(Add, LeavesExactlyTheseBytes) {
  const AddCase& c = GetParam();
  const e2e::TempDirectory directory;
  // Written even when `before` is empty, so the tool finds an existing file in each row.
  e2e::WriteFile(directory / "message", c.before);
  // The name of the file is part of an expected message ("message: 84 bytes is no whole
  // number..."), so it cannot be changed here alone.
  std::vector<std::string> arguments = {"add", "message"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ToolResult result = RunTool(directory.path(), arguments);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, "");
  // One bad text stops the good ones as well: with "fine" and a text of 81 bytes, the record of
  // "fine" must not appear here.
  EXPECT_EQ(e2e::ReadFile(directory / "message"), c.after);
  ExpectMessage(result.err, c.message);
}

// The prefix "Cases" can be used again because the full name, "Cases/Add", differs from that of
// the make table.
INSTANTIATE_TEST_SUITE_P(Cases, Add, ::testing::ValuesIn(kAddCases), [](const auto& test) { return test.param.name; });

// Kept out of the table, whose test writes the file before each run. Here the folder is empty, so
// add has to make the file itself.
TEST(AddToMissingFile, MakesIt) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "one"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
}

// With descriptor 0 closed, the file add opens gets it: it is still a file.
TEST(Add, WithStandardInputClosed) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  ToolSetup setup;
  // Not the same as empty input, which would still occupy descriptor 0. Opening a file gives the
  // lowest free number, so only a closed stream lets the file become descriptor 0, a value that a
  // test such as "greater than 0" would take for a failure.
  setup.input = Stream::Closed;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "two"}, "", {}, setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one") + Record("two"));
  // Only the one name may be there: the run must leave no helper file in the folder.
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), std::vector<std::string>{"message"});
}

TEST(AddToMissingFile, InAMissingFolderIsNamed) {
  const e2e::TempDirectory directory;
  // The text itself is fine, so the missing folder is the only cause of the failure.
  const ToolResult result = RunTool(directory.path(), {"add", "missing/message", "one"});
  EXPECT_EQ(result.exitCode, 1);
  // Compared as a whole, unlike the messages of the tables: one line, with the path as it was
  // given, and nothing after it.
  EXPECT_EQ(result.err, "hello-message: missing/message: No such file or directory\n");
  // Neither the folder "missing" nor any file may have been made on the way to the error.
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

TEST(AddToMissingFile, RefusedTextMakesNoFile) {
  const e2e::TempDirectory directory;
  // One byte over the limit of 80. Since the file does not exist yet, even an empty one left
  // behind would show in the folder.
  const ToolResult result = RunTool(directory.path(), {"add", "message", std::string(81, 'x')});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

// Two series of adds at once, one record each: every record stays, whole.
// The runs of the two series are started in pairs, so each add of one series
// overlaps the other's.
TEST(AddAtOnce, KeepsEveryRecord) {
  // Two series of 60 make 120 runs and as many records, 9600 bytes in all.
  constexpr int kAddsEach = 60;
  const e2e::TempDirectory directory;
  // Failures are counted and checked once after the loop, so a single bad run does not stop the
  // others or repeat the same report 120 times.
  int failures = 0;
  for (int index = 0; index < kAddsEach; ++index) {
    // No file is written beforehand, so the two runs of the first pair may also both find it
    // missing and try to make it.
    std::vector<StartedTool> pair;
    for (const char letter : {'a', 'b'}) {
      // A char plus a std::string joins them: 'a' and "7" give "a7". Each run thus has a text of
      // its own, which the checks below rely on.
      pair.push_back(StartTool(directory.path(), {"add", "message", letter + std::to_string(index)}));
    }
    // Runs only after both tools of the pair were started. Finishing each one right after its
    // start would put the adds in sequence, and nothing would overlap.
    for (StartedTool& run : pair) {
      if (FinishTool(run).exitCode != 0) ++failures;
    }
  }
  EXPECT_EQ(failures, 0);
  const std::string contents = e2e::ReadFile(directory / "message");
  // ASSERT, because the slices below make sense only if the file is made of whole records. A lost
  // record would give 9520 bytes here instead of 9600.
  ASSERT_EQ(contents.size(), 2u * kAddsEach * 80);
  std::set<std::string> records;
  // The set drops the order, which is open within a pair, and would also merge equal records; the
  // check of the size makes up for that.
  for (size_t at = 0; at < contents.size(); at += 80) records.insert(contents.substr(at, 80));
  for (const char letter : {'a', 'b'}) {
    for (int index = 0; index < kAddsEach; ++index) {
      // With 120 slots in the file and 120 different records all found, none can be there twice
      // and none can be torn or mixed with another.
      EXPECT_EQ(records.count(Record(letter + std::to_string(index))), 1u) << letter << index;
    }
  }
}

// An add waits while another holds the file's lock, so that it checks the
// length only after that one has appended.
TEST(AddAtOnce, WaitsForTheLockOfAnother) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  // Reading access is enough for flock. O_CLOEXEC matters: the lock belongs to the open file, not
  // to the descriptor number, so a copy inherited by the started tool would keep the lock held
  // after the close below.
  const int other = open((directory / "message").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // Taken before the tool is started, so that the add cannot get to the file first.
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  StartedTool add = StartTool(directory.path(), {"add", "message", "two"});
  // Gives the tool time to reach the lock. A slower start cannot make the next check fail, since
  // the file is unchanged then too.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
  // Closing the only descriptor of this open file releases the lock. It has to come before
  // FinishTool, or the test would wait for a tool that waits for the test.
  close(other);
  const ToolResult result = FinishTool(add);
  EXPECT_EQ(result.exitCode, 0);
  // The waiting add must go on by itself once the lock is free, and put its record after the one
  // already there.
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one") + Record("two"));
}

// make -o: the file is written whole when all went well, keeping its
// permissions, and left as it was (with no temporary file beside it) when a
// line cannot become a record.
TEST(MakeToAFile, ReplacesItWhole) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "lines.txt", "one\ntwo\n");
  // Three old records against two new ones: if the file were written over in place without being
  // shortened, the third "old" would remain as 80 extra bytes.
  e2e::WriteFile(directory / "message", Record("old") + Record("old") + Record("old"));
  // Unlike the 0600 of a file made by mkstemp or the usual 0644 of a new file, so the mode found
  // at the end shows whether the old one was carried over.
  ASSERT_EQ(chmod((directory / "message").c_str(), 0640), 0);
  const ToolResult result = RunTool(directory.path(), {"make", "-o", "message", "lines.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one") + Record("two"));
  // Besides the input only OUT may remain; a temporary file left beside it would add a third name.
  // The comparison depends on order, so the names stand here sorted.
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines.txt", "message"}));
  // The word struct is needed, as stat is also the name of the function called on the next line.
  struct stat status {};
  ASSERT_EQ(stat((directory / "message").c_str(), &status), 0);
  // The mask drops the file type, which st_mode holds as well, and keeps the permissions with the
  // set-ID and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Here OUT is joined to its option, a name of one letter.
TEST(MakeToAFile, FailedMakeLeavesItAsItWas) {
  const e2e::TempDirectory directory;
  // The good line comes first, so a tool that wrote records as it went would already have replaced
  // the old contents when it met the line of 81 bytes.
  e2e::WriteFile(directory / "lines.txt", "one\n" + std::string(81, 'x') + "\n");
  e2e::WriteFile(directory / "m", Record("old"));
  // The option also stands after the input file here, so it must be recognized behind a plain
  // argument, not only before the first one.
  const ToolResult result = RunTool(directory.path(), {"make", "lines.txt", "-om"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(e2e::ReadFile(directory / "m"), Record("old"));
  // Checks the failing path for leftovers: a temporary file begun for "one" has to be gone.
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines.txt", "m"}));
}

// With descriptor 0 closed, the temporary file gets it: it is still the file
// that is moved over OUT, and no other is left.
TEST(MakeToAFile, WithStandardInputClosed) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "lines.txt", "one\n");
  ToolSetup setup;
  // The input comes from lines.txt, so the tool does not need standard input and the closed stream
  // must not make the run fail.
  setup.input = Stream::Closed;
  const ToolResult result = RunTool(directory.path(), {"make", "-o", "message", "lines.txt"}, "", {}, setup);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Shows that the records went into the file that became OUT, even though descriptor 0 normally
  // stands for standard input.
  EXPECT_EQ(e2e::ReadFile(directory / "message"), Record("one"));
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), (std::vector<std::string>{"lines.txt", "message"}));
}

// The records go to standard output through the tool's temporary file
// whatever it gets: with descriptor 0 closed, descriptor 0; with an empty
// setting of the temporary folder, which names no folder, a file in /tmp (the
// unprivileged user could not write the top folder).
TEST(Make, ToStandardOutputWhateverTheTemporaryFileGets) {
  ToolSetup closedInput;
  closedInput.input = Stream::Closed;
  ToolSetup unprivileged;
  // A run with full rights could create a file in the top folder, and the wrong use of an empty
  // TMPDIR would go unseen.
  unprivileged.unprivileged = true;
  // Each entry pairs a setup with its environment settings, written as NAME=value. The first run
  // needs no setting; the second sets TMPDIR to nothing, which is not the same as leaving it
  // unset.
  const struct {
    ToolSetup setup;
    std::vector<std::string> environment;
  } runs[] = {{closedInput, {}}, {unprivileged, {"TMPDIR="}}};
  for (const auto& run : runs) {
    // A new folder for each run, so the second starts without anything from the first.
    const e2e::TempDirectory directory;
    e2e::WriteFile(directory / "lines.txt", "one\n");
    // There is no -o, so the records go to standard output. The second run reads lines.txt as the
    // unprivileged user, who therefore needs access to the folder and the file.
    const ToolResult result = RunTool(directory.path(), {"make", "lines.txt"}, "", run.environment, run.setup);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, Record("one"));
  }
}

TEST(MakeToAFile, InAFolderThatCannotBeWrittenLeavesNothing) {
  const e2e::TempDirectory directory;
  // The line is a valid record, so the run can fail only over the place of the output.
  const ToolResult result = RunTool(directory.path(), {"make", "-o", "missing/message"}, "one\n");
  EXPECT_EQ(result.exitCode, 1);
  // The message must name the path given with -o. If a temporary file is what could not be made,
  // its name must not appear instead.
  EXPECT_EQ(result.err, "hello-message: missing/message: No such file or directory\n");
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

}  // namespace
}  // namespace message_tool_test
