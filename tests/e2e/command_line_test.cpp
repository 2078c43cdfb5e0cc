// The command line: "--help" and "--version" alone are answered on standard
// output with exit 0 and leave the folder as it was; every other command line
// is ignored and the run makes its note as usual.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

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

// An answer that cannot be written (standard output on /dev/full, or closed)
// ends the program at once with exit 1, touching no file.
struct UnwritableAnswer {
  std::string name;
  std::string argument;
  bool closed;  // otherwise /dev/full
};

class UnwritableAnswers : public ::testing::TestWithParam<UnwritableAnswer> {};

TEST_P(UnwritableAnswers, Exit1) {
  const TempDirectory directory;
  ProgramCommand command = CommandFor(HELLO_PROGRAM, "");
  command.words.push_back(GetParam().argument);
  std::vector<char*> argv;
  for (std::string& word : command.words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = command.environment;
  std::vector<char*> envp;
  for (std::string& setting : environment) envp.push_back(setting.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(directory.path().c_str()) != 0) _exit(126);
    if (GetParam().closed) {
      close(STDOUT_FILENO);
    } else if (dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO) < 0) {
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  bool killed = false;
  const int status = WaitForChild(child, MonotonicSeconds() + 20.0, killed);
  EXPECT_FALSE(killed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(DirectoryNames(directory.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableAnswers,
                         ::testing::Values(UnwritableAnswer{"HelpOnAFullDevice", "--help", false},
                                           UnwritableAnswer{"VersionOnAFullDevice", "--version", false},
                                           UnwritableAnswer{"HelpOnAClosedOutput", "--help", true},
                                           UnwritableAnswer{"VersionOnAClosedOutput", "--version", true}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace e2e
