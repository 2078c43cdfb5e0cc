// The command line: "--help" and "--version" alone are answered on standard
// output with exit 0 and leave the folder as it was; every other command line
// is ignored and the run makes its note as usual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_run.h"

namespace e2e {
namespace {

struct CommandLineCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string outStart;  // standard output begins with it; "" for an ordinary run
  std::string outPart;   // and holds it
};

const std::vector<CommandLineCase> kCommandLineCases = {
    {"Help", {"--help"}, "Usage: hello [--help | --version]\n", "Manual: man hello\n"},
    {"Version", {"--version"}, "hello " HELLO_VERSION "\nCopyright (c) 2026 the hello authors\n", "MIT License"},
    {"HelpWithMoreIsIgnored", {"--help", "x"}, "", ""},
    {"TwoAnswersAreIgnored", {"--version", "--help"}, "", ""},
    {"ShortHelpIsIgnored", {"-h"}, "", ""},
    {"LongerWordIsIgnored", {"--helpx"}, "", ""},
    {"ShorterWordIsIgnored", {"--versio"}, "", ""},
    {"SlashQuestionIsIgnored", {"/?"}, "", ""},
    {"EmptyArgumentIsIgnored", {""}, "", ""},
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  TempDirectory directory_;
};

TEST_P(CommandLine, AnswersOrRuns) {
  const CommandLineCase& test = GetParam();
  const RunResult result = RunHello(directory_.path(), RunOptions().WithArguments(test.arguments));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  if (test.outStart.empty()) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(DirectoryNames(directory_.path()), (std::vector<std::string>{"hello.bb", "message"}));
  } else {
    EXPECT_EQ(result.out.substr(0, test.outStart.size()), test.outStart);
    EXPECT_NE(result.out.find(test.outPart), std::string::npos) << result.out;
    EXPECT_TRUE(DirectoryNames(directory_.path()).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace e2e
