// The terminal: where the fatal-error message goes, and the break key.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/note_model.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

const std::string kMessage = Record("Ahoy there.") + Record("Be kind today.");

class Terminal : public ::testing::Test {
 protected:
  TempDirectory directory_;
};

TEST_F(Terminal, FatalErrorMessageGoesToTheTerminalOnly) {
  WriteFile(directory_ / "message", kMessage);
  ASSERT_EQ(chmod((directory_ / "message").c_str(), 0444), 0);
  const RunResult result = RunHello(directory_.path(), RunOptions().On(TerminalMode::Pseudo));
  EXPECT_EQ(result.exitCode, 75);
  EXPECT_EQ(result.screen, "\nError 75  at pgm-ctr: 27 \n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

TEST_F(Terminal, NormalRunShowsNothing) {
  WriteFile(directory_ / "message", kMessage);
  const RunResult result = RunHello(directory_.path(), RunOptions().On(TerminalMode::Pseudo));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.screen, "");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// Without a controlling terminal the message comes on standard error.
TEST_F(Terminal, WithoutTerminalTheMessageGoesToStandardError) {
  const RunResult result = RunHello(directory_.path(), RunOptions().At("2026-12-22 08:00:00"));
  ASSERT_EQ(result.exitCode, 0);
  ASSERT_EQ(chmod((directory_ / "hello.bb").c_str(), 0444), 0);
  const RunResult failed = RunHello(directory_.path(), RunOptions().On(TerminalMode::None));
  EXPECT_EQ(failed.exitCode, 75);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "\nError 75  at pgm-ctr: 145 \n");
}

// The system call that `pid` waits in, from /proc (-1 when it waits in none).
long WaitingSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return -1;
  return number;
}

// A line "Name:\tvalue" of /proc/<pid>/status, as a hexadecimal mask.
uint64_t StatusMask(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1), nullptr, 16);
  }
  return 0;
}

void Pause(long milliseconds) {
  const timespec span{0, milliseconds * 1000000};
  nanosleep(&span, nullptr);
}

uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

// The break keys during a run are absorbed. Made deterministic by a lease that
// the test holds on the old note: the program waits in its open of the old
// note before replacing it, the signals arrive there, then the lease is given up
// and the run must go on to its normal end.
TEST_F(Terminal, BreakDuringTheRunIsAbsorbed) {
  const long kOpenAtCall = OpenAtSystemCall();
  WriteFile(directory_ / "message", kMessage);
  WriteFile(directory_ / "hello.bb", "old note");
  const auto oldBreakOfLease = signal(SIGIO, SIG_IGN);  // the lease holder is told of the open by SIGIO
  const int lease = open((directory_ / "hello.bb").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lease, 0);
  ASSERT_EQ(fcntl(lease, F_SETLEASE, F_RDLCK), 0) << strerror(errno);

  Running running = StartHello(directory_.path(), RunOptions().At("2026-12-22 10:00:30"));
  bool waiting = false;
  for (int tries = 0; tries < 2000 && !waiting; ++tries) {
    waiting = WaitingSystemCall(running.pid) == kOpenAtCall;
    if (!waiting) Pause(5);
  }
  EXPECT_TRUE(waiting) << "the program never waited at the old note";
  EXPECT_EQ(StatusMask(running.pid, "SigCgt") & (Bit(SIGINT) | Bit(SIGQUIT)), Bit(SIGINT) | Bit(SIGQUIT))
      << "the break keys must be caught during the run";
  EXPECT_EQ(kill(running.pid, SIGINT), 0);
  EXPECT_EQ(kill(running.pid, SIGQUIT), 0);
  EXPECT_EQ(kill(running.pid, SIGINT), 0);
  for (int tries = 0; tries < 200 && StatusMask(running.pid, "ShdPnd") != 0; ++tries) Pause(5);
  EXPECT_EQ(StatusMask(running.pid, "ShdPnd") | StatusMask(running.pid, "SigPnd"), 0u) << "signals not taken";
  EXPECT_EQ(WaitingSystemCall(running.pid), kOpenAtCall);

  EXPECT_EQ(fcntl(lease, F_SETLEASE, F_UNLCK), 0);
  close(lease);
  const RunResult result = FinishHello(running);
  signal(SIGIO, oldBreakOfLease);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const uint32_t ticks = note_model::TickCount(10, 0, 30, 0);
  const uint64_t number = note_model::RecordNumber(note_model::Draw(ticks), note_model::RecordCount(kMessage.size()));
  EXPECT_EQ(ReadFile(directory_ / "hello.bb"),
            note_model::Note("GOOD DAY ! :", note_model::RecordBytes(kMessage, number)));
}

}  // namespace
}  // namespace e2e
