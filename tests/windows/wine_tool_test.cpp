// hello-message.exe under wine: its commands on small files (text with CR LF
// line ends and byte-order marks, as Notepad writes it; names and texts that
// no ANSI code page holds), the files left as the manual says, UTF-8 text on
// a console, and `pick` against the note hello.exe writes at the same frozen
// time and against its refusal of a file it may not write.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/message_tool/pick_output.h"
#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"
#include "tests/windows/wine_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Files;
using e2e::Record;
using e2e::RunResult;
using message_tool_test::ParsePick;
using message_tool_test::PickLines;
using message_tool_test::SevenAndAHalf;
using wine::WindowsRun;
using wine::WineSuite;

constexpr char kClock[] = "2026-12-22 10:00:30";

RunResult RunTool(const fs::path& directory, const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::string& clock = kClock) {
  WindowsRun run;
  run.program = wine::Windows::Tool;
  run.clock = clock;
  run.arguments = arguments;
  run.input = input;
  // A UTF-8 locale, as a Linux user has: wine takes the command line and the
  // names of files in it.
  run.settings = {"LANG=C.UTF-8"};
  return WineSuite::RunWindows(directory, run);
}

// One command on the files of a fresh folder, and what it must leave: its exit
// status, its standard output, a part of its standard error ("" for none at
// all) and the folder's files, every other file (a temporary one included)
// being a fault.
struct ToolCase {
  const char* name;
  Files before;
  std::vector<std::string> arguments;
  std::string input;
  int exitCode;
  std::string out;
  std::string errPart;
  Files after;
};

// A failing case is named by its name, not by its bytes.
void PrintTo(const ToolCase& tool, std::ostream* out) { *out << tool.name; }

const std::string kCrLfText = "Hello there\r\nSecond line\r\n";
// Russian for "hello, world", and names in Cyrillic and in German, which no
// one ANSI code page holds together.
const std::string kRussian = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80";
const std::string kRussianText = kRussian + "\r\n";
const std::string kGreetingsName =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xD0\x9F\xD1\x80\xD0\xB8.txt";
const std::string kMessagesName = "\xD1\x81\xD0\xBE\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F";

const ToolCase kToolCases[] = {
    {"MakeFromCrLfTextWithOutput",
     {{"sayings.txt", kCrLfText}},
     {"make", "-o", "message", "sayings.txt"},
     "",
     0,
     "",
     "",
     {{"sayings.txt", kCrLfText}, {"message", Record("Hello there") + Record("Second line")}}},
    {"MakeFromStandardInputToStandardOutput", {}, {"make"}, "One\r\nTwo\r\n", 0, Record("One") + Record("Two"), "", {}},
    // A failed make names every line that does not fit and leaves OUT as it was.
    {"MakeRefusesLongLinesAndKeepsTheOldFile",
     {{"message", Record("Old")}, {"long.txt", std::string(85, 'x') + "\r\nok\r\n" + std::string(81, 'y') + "\r\n"}},
     {"make", "-o", "message", "long.txt"},
     "",
     1,
     "",
     "long.txt:3: 81 bytes",
     {{"message", Record("Old")}, {"long.txt", std::string(85, 'x') + "\r\nok\r\n" + std::string(81, 'y') + "\r\n"}}},
    {"MakeReplacesAnOlderFileWhole",
     {{"message", std::string(400, 'o')}, {"new.txt", "New\r\n"}},
     {"make", "-o", "message", "new.txt"},
     "",
     0,
     "",
     "",
     {{"message", Record("New")}, {"new.txt", "New\r\n"}}},
    {"AddMakesAMissingFile", {}, {"add", "message", "New one"}, "", 0, "", "", {{"message", Record("New one")}}},
    {"AddAppendsOneRecordPerText",
     {{"message", Record("A")}},
     {"add", "message", "B", "C"},
     "",
     0,
     "",
     "",
     {{"message", Record("A") + Record("B") + Record("C")}}},
    {"AddRefusesAFileOfNoWholeRecords",
     {{"message", std::string(81, 'x')}},
     {"add", "message", "B"},
     "",
     1,
     "",
     "81 bytes is no whole number of 80-byte records",
     {{"message", std::string(81, 'x')}}},
    {"ListShowsEachRecord",
     {{"message", Record("One") + Record("Two")}},
     {"list", "message"},
     "",
     0,
     "1: One\n2: Two\n",
     "",
     {{"message", Record("One") + Record("Two")}}},
    {"CheckPassesAMadeFile",
     {{"message", Record("One") + Record("Two")}},
     {"check", "message"},
     "",
     0,
     "",
     "",
     {{"message", Record("One") + Record("Two")}}},
    // The hand-made file that gives broken notes: check names the likely cause.
    {"CheckNamesTheLineEndsOfAHandMadeFile",
     {{"message", kCrLfText}},
     {"check", "message"},
     "",
     1,
     "message: 2 problems\n"
     "message: likely cause: the file holds line ends (CR LF): it looks like text; make it with `hello-message make`\n"
     "message: record 1 is short: 26 of 80 bytes (the note gets zero bytes after them)\n"
     "message: record 1: 4 control bytes, the first 0Dh at byte 12\n",
     "",
     {{"message", kCrLfText}}},
    // Names and texts beyond any ANSI code page: UTF-16 to Windows, UTF-8 in
    // the files, as on Linux.
    {"MakeWithNamesOutsideTheCodePage",
     {{kGreetingsName, kRussianText}},
     {"make", "-o", kMessagesName, kGreetingsName},
     "",
     0,
     "",
     "",
     {{kGreetingsName, kRussianText}, {kMessagesName, Record(kRussian)}}},
    {"AddStoresUtf8",
     {},
     {"add", kMessagesName,
      "Gr\xC3\xBC\xC3\x9F"
      "e",
      kRussian},
     "",
     0,
     "",
     "",
     {{kMessagesName, Record("Gr\xC3\xBC\xC3\x9F"
                             "e") +
                          Record(kRussian)}}},
    {"AddInCodePage437",
     {},
     {"add", "--cp437", "message",
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x93 \xCE\xB1"},
     "",
     0,
     "",
     "",
     {{"message", Record("Gr\x81\xE1"
                         "e - \xE0")}}},
    {"ListOfANameOutsideTheCodePage",
     {{kMessagesName, Record(kRussian)}},
     {"list", kMessagesName},
     "",
     0,
     "1: " + kRussian + "\n",
     "",
     {{kMessagesName, Record(kRussian)}}},
    {"MissingNameOutsideTheCodePageIsNamed",
     {},
     {"list", kGreetingsName},
     "",
     1,
     "",
     "hello-message: " + kGreetingsName + ": ",
     {}},
    {"MakeDropsTheMarkOfNotepad",
     {{"notepad.txt", "\xEF\xBB\xBFHello\r\n"}},
     {"make", "notepad.txt"},
     "",
     0,
     Record("Hello"),
     "",
     {{"notepad.txt", "\xEF\xBB\xBFHello\r\n"}}},
    {"MakeNamesNotepadsUnicode",
     {{"unicode.txt", std::string("\xFF\xFEH\0i\0", 6)}},
     {"make", "unicode.txt"},
     "",
     1,
     "",
     "unicode.txt: UTF-16 text (little-endian",
     {{"unicode.txt", std::string("\xFF\xFEH\0i\0", 6)}}},
    {"MissingFileIsNamed", {}, {"list", "message"}, "", 1, "", "hello-message: message: ", {}},
};

class WindowsTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(WindowsTool, LeavesWhatTheManualSays) {
  const ToolCase& tool = GetParam();
  const fs::path directory = WineSuite::NewDirectory(false);
  e2e::MakeFiles(directory, tool.before);
  const RunResult result = RunTool(directory, tool.arguments, tool.input);
  EXPECT_EQ(result.exitCode, tool.exitCode) << result.err;
  EXPECT_EQ(result.out, tool.out);
  if (tool.errPart.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(tool.errPart), std::string::npos) << result.err;
  }
  EXPECT_EQ(e2e::Holdings(directory), tool.after);
}

INSTANTIATE_TEST_SUITE_P(Commands, WindowsTool, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& param) { return std::string(param.param.name); });

// A message file that may only be read: hello.exe stops with error 75 at
// place 27, and check and pick say so.
TEST(WindowsToolReadOnly, CheckAndPickShowWhatHelloExeStopsWith) {
  const fs::path directory = WineSuite::NewDirectory(true);
  e2e::WriteFile(directory / "message", Record("One"));
  ASSERT_EQ(chmod((directory / "message").c_str(), 0444), 0);
  const std::string stops = "hello stops with \"Error 75  at pgm-ctr: 27 \" and exit code 75";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", "message"}, std::vector<std::string>{"pick", "message", "10:00"}}) {
    WindowsRun run;
    run.program = wine::Windows::Tool;
    run.clock = kClock;
    run.unprivileged = true;
    run.arguments = arguments;
    const RunResult result = WineSuite::RunWindows(directory, run);
    EXPECT_EQ(result.exitCode, arguments[0] == "check" ? 1 : 0) << result.err;
    EXPECT_NE(result.out.find(stops), std::string::npos) << result.out;
  }
  WindowsRun hello;
  hello.clock = kClock;
  hello.unprivileged = true;
  EXPECT_EQ(WineSuite::RunWindows(directory, hello).exitCode, 75);
}

// A console shows what list and pick print as the text it is: UTF-8 given
// to it as UTF-16, lines ended by CR LF.
TEST(WindowsToolConsole, ShowsUtf8Text) {
  const fs::path directory = WineSuite::NewDirectory(false);
  e2e::WriteFile(directory / "message", Record(kRussian) + Record("Gr\xC3\xBC\xC3\x9F"
                                                                  "e"));
  WindowsRun run;
  run.program = wine::Windows::Tool;
  run.clock = kClock;
  run.console = wine::Console::OnStandardOutput;
  run.settings = {"LANG=C.UTF-8"};
  run.arguments = {"list", "message"};
  const RunResult result = WineSuite::RunWindows(directory, run);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(wine::ShownLines(result.screen), (std::vector<std::string>{"1: " + kRussian,
                                                                       "2: Gr\xC3\xBC\xC3\x9F"
                                                                       "e"}));
}

// The help of the Windows build sends the reader to the zip's README, in lines
// ended by CR LF as the console expects.
TEST(WindowsToolHelp, NamesTheReadmeOfTheZip) {
  const RunResult result = RunTool(WineSuite::NewDirectory(false), {"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\r\nManual: README.txt beside hello-message.exe\r\n"), std::string::npos) << result.out;
}

// Runs pick (at `time`, or at the frozen clock when `time` is empty) and
// hello.exe at the frozen clock `clock` on the same message file; pick must
// show the greeting and the record of the note.
void ExpectPickShowsTheNote(const std::string& time, const std::string& clock, const std::string& shownTime) {
  const fs::path directory = WineSuite::NewDirectory(false);
  const std::string contents = SevenAndAHalf();
  e2e::WriteFile(directory / "message", contents);
  std::vector<std::string> arguments = {"pick", "message"};
  if (!time.empty()) arguments.push_back(time);
  const RunResult pick = RunTool(directory, arguments, "", clock);
  ASSERT_EQ(pick.exitCode, 0) << pick.err;
  const PickLines lines = ParsePick(pick.out);
  EXPECT_EQ(lines.heading.substr(0, shownTime.size() + 13), shownTime + ", tick count ") << pick.out;

  WindowsRun hello;
  hello.clock = clock;
  ASSERT_EQ(WineSuite::RunWindows(directory, hello).exitCode, 0);
  const std::string note = e2e::ReadFile(directory / "hello.bb");
  const size_t greetingEnd = note.find("\r\n");
  ASSERT_NE(greetingEnd, std::string::npos);
  EXPECT_EQ(lines.greeting, note.substr(0, greetingEnd));
  ASSERT_GE(lines.record, 1u) << pick.out;
  std::string record = contents.substr((lines.record - 1) * 80, 80);
  record.resize(80, '\0');  // a short last record is read with zero bytes after it
  EXPECT_EQ(note.substr(greetingEnd + 2, 80), record) << pick.out;
}

class WindowsPick : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowsPick, ShowsTheNoteOfHelloExeAtThatTime) {
  const std::string time = GetParam();
  ExpectPickShowsTheNote(time, std::string("2026-12-22 ") + time + "0000", time);
}

INSTANTIATE_TEST_SUITE_P(Times, WindowsPick,
                         ::testing::Values("00:00:00.00", "07:59:30.50", "10:00:30.25", "16:45:12.34", "23:59:59.99"));

// Without a time, pick takes Windows's local time now, as hello.exe does.
TEST(WindowsPickNow, ShowsTheNoteOfHelloExeAtTheSameClock) {
  ExpectPickShowsTheNote("", "2026-12-22 16:45:12.340000", "16:45:12.34");
}

// 30 adds of one record each, started at once on one file, on a slow disk (the
// fault library, preloaded into wine, waits before each write to the file, so
// that the adds meet): every record stays, once and whole, as the lock of each
// append keeps the others out until it has written.
TEST(WindowsToolAtOnce, AddsKeepEveryRecord) {
  constexpr int kAdds = 30;
  const fs::path directory = WineSuite::NewDirectory(false);
  e2e::WriteFile(directory / "message", Record("first"));
  std::vector<wine::StartedWindows> adds;
  for (int index = 0; index < kAdds; ++index) {
    WindowsRun run;
    run.program = wine::Windows::Tool;
    run.clock = kClock;
    run.arguments = {"add", "message", "add " + std::to_string(index)};
    run.settings = {"LD_PRELOAD=" + WineSuite::Copies().faultLibrary.string(), "PAUSE_WRITE_TO=message",
                    "PAUSE_MILLISECONDS=40"};
    adds.push_back(WineSuite::StartWindows(directory, run));
  }
  std::vector<std::string> failures;
  for (wine::StartedWindows& add : adds) {
    const RunResult result = WineSuite::FinishWindows(add);
    if (result.exitCode != 0) failures.push_back(std::to_string(result.exitCode) + " " + result.err);
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
  const std::string contents = e2e::ReadFile(directory / "message");
  ASSERT_EQ(contents.size(), (kAdds + 1) * 80u);
  EXPECT_EQ(contents.substr(0, 80), Record("first"));
  std::multiset<std::string> records;
  for (size_t at = 80; at < contents.size(); at += 80) records.insert(contents.substr(at, 80));
  for (int index = 0; index < kAdds; ++index)
    EXPECT_EQ(records.count(Record("add " + std::to_string(index))), 1u) << index;
}

}  // namespace
