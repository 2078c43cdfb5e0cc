// The tool's command line: every bad one gives the usage on standard error
// with exit 2; --help and -h, after any command, the help on standard output
// with exit 0; --version the version with copyright and licence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/message_tool/tool_run.h"

namespace message_tool_test {
namespace {

// Runs the tool in a fresh temporary directory for each case and compares its exit code, standard
// output and standard error. Two tables drive the parameterized tests, one row to a test: bad
// command lines, and places where a help option may stand. Both look for this opening of the usage
// text, on standard error after the reason or at the very start of standard output. Both also
// require the directory to stay empty, which shows that the tool stopped before it did any work.
const std::string kUsageStart = "usage: hello-message make ";

struct BadCommandLine {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  std::string name;
  // What follows the program's name; an empty list is a call with no command at all.
  std::vector<std::string> arguments;
  std::string reason;  // the first line of standard error, after "hello-message: "
};

// The files named here do not exist, yet the expected exit code is 2, not the 1 of a missing file:
// the command line is judged before a file is opened. An option that is valid for one command is
// still refused by another, and "--ticks=" with nothing after it counts as having no value.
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
};

class BadCommand : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommand, GivesTheUsageAndExit2) {
  const BadCommandLine& test = GetParam();
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), test.arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  // The first line with its line feed. If the output has no line feed, npos + 1 wraps to 0 and the
  // empty string fails the comparison.
  EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), "hello-message: " + test.reason + "\n");
  // The leading line feed makes the usage start a line of its own after the reason.
  EXPECT_NE(result.err.find("\n" + kUsageStart), std::string::npos) << result.err;
  // Matters most for make and add, the commands that could leave a file behind.
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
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
  // One sample from each section of the help; the line feeds and leading spaces in the samples pin
  // the layout as well as the words.
  for (const char* part : {"\nCommands:\n", "  odds FILE ", "  --fortune ", "  --skip ", "  -o OUT ", "\nExit status: ",
                           "2 for a bad command line", "\nManual: man hello-message\n"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
  // The add case has a complete set of operands, so an empty directory proves that the help
  // replaces the command instead of following it.
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Help,
                         ::testing::Values(HelpCase{"Long", {"--help"}}, HelpCase{"Short", {"-h"}},
                                           HelpCase{"AfterMake", {"make", "--help"}},
                                           HelpCase{"AfterAddWithOperands", {"add", "message", "x", "-h"}},
                                           HelpCase{"AfterPick", {"pick", "--help", "message"}},
                                           HelpCase{"AfterOdds", {"odds", "--help"}}),
                         [](const auto& test) { return test.param.name; });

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
