// The terminal's break keys after a run of the program in this process: SIGINT
// and SIGQUIT do again what they did before it, whether the run wrote its note
// or ended with a fatal error.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "greeting/main_sequence.h"
#include "platform/common/fixed_machine.h"
#include "platform/host/host_process.h"
#include "platform/platform.h"
#include "tests/platform/host_test_directory.h"

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t gInterrupts = 0;
void CountInterrupt(int) { gInterrupts = gInterrupts + 1; }

// What a child found after its run, as its exit status: numbers that no run of
// the program ends with, so that a run ending the child itself shows.
enum Finding : int {
  kAsBefore = 200,
  kOtherExitCode = 201,
  kInterruptChanged = 202,
  kQuitChanged = 203,
  kInterruptNotDelivered = 204,
  kCannotStart = 205,
};

// Runs the program in a child process in `directory`, with SIGINT caught by a
// handler of the test's own and SIGQUIT ignored, and answers what it found.
int BreakKeysAfterRun(const fs::path& directory, int exitCode) {
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: a message goes to standard error
    const int nothing = open("/dev/null", O_WRONLY);
    if (nothing < 0 || dup2(nothing, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0) _exit(kCannotStart);
    struct sigaction interrupt {
    }, quit{};
    interrupt.sa_handler = CountInterrupt;
    quit.sa_handler = SIG_IGN;
    if (sigaction(SIGINT, &interrupt, nullptr) != 0 || sigaction(SIGQUIT, &quit, nullptr) != 0) _exit(kCannotStart);

    if (platform::RunProgram(ProgramEntry) != exitCode) _exit(kOtherExitCode);

    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    if (now.sa_handler != CountInterrupt) _exit(kInterruptChanged);
    sigaction(SIGQUIT, nullptr, &now);
    if (now.sa_handler != SIG_IGN) _exit(kQuitChanged);
    raise(SIGQUIT);  // ignored, as before
    raise(SIGINT);
    _exit(gInterrupts == 1 ? kAsBefore : kInterruptNotDelivered);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class HostBreakKeysTest : public HostTestDirectory {};

TEST_F(HostBreakKeysTest, AreGivenBackAfterARun) {
  const struct {
    const char* run;
    bool messageIsAFolder;  // error 75 at the message file's open
    int exitCode;
  } cases[] = {{"a note written", false, 0}, {"a fatal error", true, 75}};
  for (const auto& c : cases) {
    fs::remove_all(directory_ / "message");
    if (c.messageIsAFolder) {
      fs::create_directory(directory_ / "message");
    } else {
      std::ofstream(directory_ / "message", std::ios::binary) << std::string(80, 'A');
    }
    EXPECT_EQ(BreakKeysAfterRun(directory_, c.exitCode), kAsBefore) << c.run;
  }
}

// A run in which a break key came still ends through main, as a C program
// ends, so that libraries loaded into the process do their own clean-up.
TEST_F(HostBreakKeysTest, ARunEndsThroughMainAfterABreak) {
  const pid_t child = fork();
  if (child == 0) {
    const uint8_t exitCode = platform::RunProgram([] {
      platform::VectorChanged(platform::Vector::Keyboard, true);
      raise(SIGINT);
      platform::VectorChanged(platform::Vector::Keyboard, false);
      platform::EndProcess(7);
    });
    _exit(exitCode == 7 ? kAsBefore : kOtherExitCode);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kAsBefore);
}

}  // namespace
