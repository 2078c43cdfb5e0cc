// The tool's command line: every bad one is named in one line on standard
// error, with a pointer to the help, and exit 2; --help and -h, after any
// command, the help on standard output with exit 0; --version the version with
// copyright and licence; either of them exits 1 at once when standard output
// cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/message_tool/tool_run.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

const std::string kUsageStart = "usage: hello-message make ";
const std::string kTryHelp = "Try 'hello-message --help' for more information.\n";

struct BadCommandLine {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  std::string name;
  // What follows the program's name; an empty list is a call with no command at all.
  std::vector<std::string> arguments;
  std::string reason;  // the first line of standard error, after "hello-message: "
};

// clang-format off
const std::vector<BadCommandLine> kBadCommandLines = {
    {"NoCommand", {}, "no command given"},
    {"UnknownCommand", {"frob", "message"}, "no command 'frob'"},
    {"UnknownOption", {"make", "--bogus"}, "make takes no option --bogus"},
    {"UnknownShortOption", {"odds", "-x", "message"}, "odds takes no option -x"},
    {"OptionOfAnotherCommand", {"check", "--cp437", "message"}, "check takes no option --cp437"},
    {"FortuneOnAdd", {"add", "--fortune", "message", "x"}, "add takes no option --fortune"},
    {"TicksWithEmptyValue", {"pick", "--ticks=", "message"}, "--ticks needs a value"},
    {"TicksWithoutValue", {"pick", "message", "--ticks"}, "--ticks needs a value"},
    {"OutputWithoutValue", {"make", "-o"}, "-o needs a value"},
    {"ValueForAFlag", {"make", "--truncate=yes"}, "--truncate takes no value"},
    {"TruncateAndSkip", {"add", "--truncate", "--skip", "message", "x"}, "--truncate and --skip exclude each other"},
    {"ListWithoutFile", {"list"}, "list: too few arguments"},
    {"ListOfTwoFiles", {"list", "a", "b"}, "list: too many arguments"},
    {"AddWithoutText", {"add", "message"}, "add: too few arguments"},
    {"CheckWithoutFile", {"check"}, "check: too few arguments"},
    {"PickWithTwoTimes", {"pick", "message", "10:00", "11:00"}, "pick: too many arguments"},
    {"OddsOfTwoFiles", {"odds", "a", "b"}, "odds: too many arguments"},
    {"VersionAfterACommand", {"make", "--version"}, "make takes no option --version"},
    {"AsciiAndCp437", {"list", "--ascii", "--cp437", "message"}, "--ascii and --cp437 exclude each other"},
    {"AsciiOnMake", {"make", "--ascii"}, "make takes no option --ascii"},
    {"AllOnPick", {"pick", "--all", "message"}, "pick takes no option --all"},
    {"BadTime", {"pick", "message", "24:00"},
     "time '24:00': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeOfBadMinutes", {"pick", "message", "12:60"}, "time '12:60': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeOfOneDigitSeconds", {"pick", "message", "12:00:5"}, "time '12:00:5': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeOfThreeDigitSeconds", {"pick", "message", "12:00:005"},
     "time '12:00:005': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeOfThreeDigitFraction", {"pick", "message", "12:00:00.123"},
     "time '12:00:00.123': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeWithoutMinutes", {"pick", "message", "12"}, "time '12': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeWithADoubledColon", {"pick", "message", "0::30"},
     "time '0::30': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeWithTextAfter", {"pick", "message", "12:00x"}, "time '12:00x': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TimeWithoutFraction", {"pick", "message", "12:00:00."},
     "time '12:00:00.': give HH:MM, HH:MM:SS or HH:MM:SS.hh (00:00 to 23:59:59.99)"},
    {"TicksOfADayAndOne", {"pick", "--ticks", "1573040", "message"}, "tick count '1573040': give a whole number from 0 to 1573039"},
    {"NegativeTicks", {"pick", "--ticks", "-1", "message"}, "tick count '-1': give a whole number from 0 to 1573039"},
    {"TicksOfEightDigits", {"pick", "--ticks", "00000001", "message"},
     "tick count '00000001': give a whole number from 0 to 1573039"},
    {"TicksAndATime", {"pick", "--ticks", "5", "message", "10:00"}, "pick takes a TIME or --ticks N, not both"},
};
// clang-format on

class BadCommand : public ::testing::TestWithParam<BadCommandLine> {};

// A bad command line is named before any file is opened: the folder holds a
// message file that every command would read.
TEST_P(BadCommand, IsNamedInOneLineWithExit2) {
  const BadCommandLine& test = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", e2e::Record("one"));
  const ToolResult result = RunTool(directory.path(), test.arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "hello-message: " + test.reason + "\n" + kTryHelp);
  EXPECT_EQ(e2e::DirectoryNames(directory.path()), std::vector<std::string>{"message"});
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommand, ::testing::ValuesIn(kBadCommandLines),
                         [](const auto& test) { return test.param.name; });

struct HelpCase {
  std::string name;
  std::vector<std::string> arguments;
};

// Parameterized tests run under the name "Cases/Help", so the plain test of the same suite name
// further down does not clash with this fixture.
class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, GoesToStandardOutputWithExit0) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), GetParam().arguments);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.substr(0, kUsageStart.size()), kUsageStart);
  for (const char* part : {"\nCommands:\n", "  odds FILE ", "  --fortune ", "  --skip ", "  -o OUT ", "  --ascii ",
                           "A FILE of - is standard input", "\nExit status: ", "2 for a bad command line",
                           "\nManual: man hello-message\n"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Help,
                         ::testing::Values(HelpCase{"Long", {"--help"}}, HelpCase{"Short", {"-h"}},
                                           HelpCase{"AfterMake", {"make", "--help"}},
                                           HelpCase{"AfterAddWithOperands", {"add", "message", "x", "-h"}},
                                           HelpCase{"AfterPick", {"pick", "--help", "message"}},
                                           HelpCase{"AfterOdds", {"odds", "--help"}}),
                         [](const auto& test) { return test.param.name; });

// The help as a whole, as it stands in help.txt beside this file: a change to
// the help is a change to that file too, seen in review beside the manual.
TEST(Help, IsTheHelpOfTheManual) {
  const e2e::TempDirectory directory;
  EXPECT_EQ(RunTool(directory.path(), {"--help"}).out, e2e::ReadFile(HELLO_SOURCE_DIR "/tests/message_tool/help.txt"));
}

TEST(Version, GivesCopyrightAndLicence) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  // HELLO_VERSION is joined to its neighbours by the compiler, so it must be defined as a string
  // literal. All the output before the licence must be exactly these two lines.
  EXPECT_EQ(result.out.substr(0, result.out.find("MIT License")),
            "hello-message " HELLO_VERSION "\nCopyright (c) 2026 the hello authors\n");
  // Needed beside the comparison above: without the licence, find gives npos, substr takes the
  // whole output, and the two lines alone would pass.
  EXPECT_NE(result.out.find("MIT License"), std::string::npos);
}

// The help and the version on a standard output that cannot be written: exit
// 1 with the system's message, not 0 as if they were read.
struct UnwritableCase {
  std::string name;
  std::vector<std::string> arguments;
  Stream output;
  std::string message;
};

class Unwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, ExitsWith1) {
  const e2e::TempDirectory directory;
  ToolSetup setup;
  setup.output = GetParam().output;
  const ToolResult result = RunTool(directory.path(), GetParam().arguments, "", {}, setup);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: standard output: " + GetParam().message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unwritable,
    ::testing::Values(UnwritableCase{"HelpOnAFullDevice", {"--help"}, Stream::Full, "No space left on device"},
                      UnwritableCase{"VersionOnAFullDevice", {"--version"}, Stream::Full, "No space left on device"},
                      UnwritableCase{"HelpOnAClosedOutput", {"-h"}, Stream::Closed, "Bad file descriptor"},
                      UnwritableCase{"VersionOnAClosedOutput", {"--version"}, Stream::Closed, "Bad file descriptor"}),
    [](const auto& test) { return test.param.name; });

// After "--" a help word is an operand: here, a text added as a record.
TEST(Help, NotAfterTheEndOfOptions) {
  // The directory starts empty, so add also has to create the message file here.
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "--", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(e2e::ReadFile(directory / "message"), e2e::Record("--help"));
}

}  // namespace
}  // namespace message_tool_test
