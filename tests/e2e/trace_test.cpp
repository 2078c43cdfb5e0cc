// The system calls of whole runs, call by call, as strace shows them: a first
// run (no note yet), a daily run (the note of an earlier run there) and a run
// that fails at the note, without a terminal and with one. What the C library does on its own (loading the time
// zone) is left out; everything the program asks for is in the table, in order.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// The program's calls from its first (catching the break keys) to its end.
std::vector<std::string> ProgramCalls(const std::string& trace) {
  std::vector<std::string> calls;
  std::istringstream lines(trace);
  std::string line;
  bool started = false;
  std::set<std::string> libraryFiles;  // descriptors of files the C library opened itself
  const std::regex openOfLibraryFile(R"(^openat\(AT_FDCWD, "/(?!dev/tty")[^"]*", .*\) = (\d+)$)");
  const std::regex onDescriptor(R"(^[a-z0-9_]+\((\d+)[,)])");
  for (; std::getline(lines, line);) {
    if (!started && line.rfind("rt_sigaction(SIGINT", 0) != 0) continue;
    started = true;
    std::smatch match;
    if (std::regex_match(line, match, openOfLibraryFile)) {
      libraryFiles.insert(match[1]);
      continue;
    }
    if (std::regex_search(line, match, onDescriptor) && libraryFiles.count(match[1]) != 0) {
      if (line.rfind("close(", 0) == 0) libraryFiles.erase(match[1]);
      continue;
    }
    if (line.rfind("getrandom(", 0) == 0 || line.rfind("brk(", 0) == 0) continue;  // the C library's heap
    calls.push_back(line);
  }
  return calls;
}

// The trace of a run in `directory`, on a pseudo-terminal of its own (its
// controlling terminal and its standard descriptors) or without a terminal.
std::string TraceOf(const std::filesystem::path& directory, bool terminal) {
  const std::filesystem::path out = directory.parent_path() / (directory.filename().string() + ".trace");
  int screen = -1;
  const pid_t child = terminal ? forkpty(&screen, nullptr, nullptr, nullptr) : fork();
  if (child == 0) {
    if (!terminal) {
      setsid();  // no controlling terminal: a message goes to standard error
      const int nothing = open("/dev/null", O_RDWR);
      if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(nothing, 1) < 0 || dup2(nothing, 2) < 0) _exit(126);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    close_range(3, ~0U, 0);  // the run's own descriptors begin at 3, as from a shell
    char* arguments[] = {const_cast<char*>("strace"),    const_cast<char*>("-qq"),         const_cast<char*>("-o"),
                         const_cast<char*>(out.c_str()), const_cast<char*>(HELLO_PROGRAM), nullptr};
    char* environment[] = {const_cast<char*>("TZ=UTC"), nullptr};
    execvpe("strace", arguments, environment);
    _exit(127);
  }
  char shown[256];
  while (screen >= 0 && read(screen, shown, sizeof shown) > 0) {
    // what the run shows is read until its end, so that it never waits for room
  }
  if (screen >= 0) close(screen);
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  std::filesystem::remove(out);
  return text.str();
}

struct TraceCase {
  const char* name;
  Files before;
  bool directoryAtNote;
  std::vector<std::string> calls;  // one pattern a call
  bool terminal = false;           // run on a pseudo-terminal
};

// An old note of the daily runs is private to its owner and group.
constexpr mode_t kOldNoteMode = 0640;

void PrintTo(const TraceCase& example, std::ostream* out) { *out << example.name; }

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Pieces of the table that every run shares.
const std::vector<std::string> kStart = {
    R"(rt_sigaction\(SIGINT, \{sa_handler=0x[0-9a-f]+, sa_mask=\[\], sa_flags=SA_RESTORER\|SA_RESTART, .*\) += 0)",
    R"(rt_sigaction\(SIGQUIT, \{sa_handler=0x[0-9a-f]+, sa_mask=\[\], sa_flags=SA_RESTORER\|SA_RESTART, .*\) += 0)",
    R"(openat\(AT_FDCWD, "message", O_RDWR\|O_NONBLOCK\|O_CLOEXEC\) += 3)",
    R"(lseek\(3, 0, SEEK_END\) += 160)",
    R"(lseek\(3, 0, SEEK_SET\) += 0)",
    R"(lseek\(3, 0, SEEK_CUR\) += 0)",
    R"(lseek\(3, 0, SEEK_END\) += 160)",
    R"(lseek\(3, 0, SEEK_SET\) += 0)",
    R"(lseek\(3, (0|80), SEEK_SET\) += (0|80))",
    R"(read\(3, ".*"\.*, 80\) += 80)",
};
const std::vector<std::string> kNoNoteYet = {
    R"(openat\(AT_FDCWD, "hello.bb", O_RDWR\|O_NOCTTY\|O_NOFOLLOW\|O_CLOEXEC\) += -1 ENOENT .*)",
    R"(openat\(AT_FDCWD, "HELLO.BB", O_RDWR\|O_NOCTTY\|O_NOFOLLOW\|O_CLOEXEC\) += -1 ENOENT .*)",
    R"(openat\(AT_FDCWD, ".", O_RDONLY\|O_CLOEXEC\|O_DIRECTORY\) += 4)",
    R"(getdents64\(4, .*\) += \d+)",
    R"(getdents64\(4, .*\) += 0)",
    R"(close\(4\) += 0)",
};
// The ending signals held (the temporary name's number, from getrandom, is
// left out with the C library's own calls of it).
const std::vector<std::string> kHold = {
    R"(rt_sigprocmask\(SIG_BLOCK, ~\[INT QUIT ILL TRAP BUS FPE KILL SEGV STOP SYS RTMIN RT_1\], \[[A-Z0-9_ ]*\], 8\) += 0)",
};
// The new note is made as private as the old one, and takes over its owner,
// mode and extended attributes (here: the same owner and mode, and none).
const std::vector<std::string> kOldNote = Join({
    {R"(openat\(AT_FDCWD, "hello.bb", O_RDWR\|O_NOCTTY\|O_NOFOLLOW\|O_CLOEXEC\) += 4)",
     R"(newfstatat\(4, "", \{st_mode=S_IFREG\|0640, .*\) += 0)"},
    kHold,
    {R"(openat\(AT_FDCWD, "\.hello\.bb\.[0-9a-f]{8}", O_RDWR\|O_CREAT\|O_EXCL\|O_NOFOLLOW\|O_CLOEXEC, 0640\) += 5)",
     R"(newfstatat\(5, "", \{st_mode=S_IFREG\|0640, .*\) += 0)", R"(flistxattr\(4, NULL, 0\) += 0)",
     R"(close\(4\) += 0)"},
});
const std::vector<std::string> kNewNote = Join({
    kHold,
    {R"(openat\(AT_FDCWD, "\.hello\.bb\.[0-9a-f]{8}", O_RDWR\|O_CREAT\|O_EXCL\|O_NOFOLLOW\|O_CLOEXEC, 0666\) += 4)"},
});
// Six writes of none empty, then the note flushed to the disk before the move.
std::vector<std::string> NoteWritten(const std::string& note) {
  return {
      R"(write\()" + note + R"(, "GOOD [A-Z]+ ! :", (12|14|16)\) += (12|14|16))",
      R"(write\()" + note + R"(, "\\r\\n", 2\) += 2)",
      R"(write\()" + note + R"(, ".*"\.*, 80\) += 80)",
      R"(write\()" + note + R"(, "\\r\\n", 2\) += 2)",
      R"(write\()" + note + R"(, " ", 1\) += 1)",
      R"(write\()" + note + R"(, "\\r\\n", 2\) += 2)",
      R"(close\(3\) += 0)",
      R"(fsync\()" + note + R"(\) += 0)",
      R"(close\()" + note + R"(\) += 0)",
      R"(rename\("\.hello\.bb\.[0-9a-f]{8}", "hello.bb"\) += 0)",
  };
}
// A new note's entry in its folder reaches the disk too.
const std::vector<std::string> kFolderFlushed = {
    R"(openat\(AT_FDCWD, ".", O_RDONLY\|O_CLOEXEC\|O_DIRECTORY\) += 3)",
    R"(fsync\(3\) += 0)",
    R"(close\(3\) += 0)",
};
// The mask the run started with comes back (SIGXFSZ held to the end).
const std::vector<std::string> kEnd = {
    R"(rt_sigprocmask\(SIG_SETMASK, \[[A-Z0-9_ ]*XFSZ[A-Z0-9_ ]*\], NULL, 8\) += 0)",
    R"(rt_sigaction\(SIGINT, \{sa_handler=SIG_DFL, .*\) += 0)",
    R"(rt_sigaction\(SIGQUIT, \{sa_handler=SIG_DFL, .*\) += 0)",
    R"(exit_group\(0\) += \?)",
};
// A note that may not be replaced (a directory stands at its name): no file
// made, the break keys given back, then the message, on standard error
// without a terminal.
const std::vector<std::string> kRefusedNote = {
    R"(openat\(AT_FDCWD, "hello.bb", O_RDWR\|O_NOCTTY\|O_NOFOLLOW\|O_CLOEXEC\) += -1 EISDIR .*)",
    R"(close\(3\) += 0)",
    R"(rt_sigaction\(SIGINT, \{sa_handler=SIG_DFL, .*\) += 0)",
    R"(rt_sigaction\(SIGQUIT, \{sa_handler=SIG_DFL, .*\) += 0)",
};
const std::vector<std::string> kMessageOnStandardError = {
    R"(openat\(AT_FDCWD, "/dev/tty", O_WRONLY\|O_NOCTTY\|O_CLOEXEC\) += -1 ENXIO .*)",
    R"(write\(2, "\\nError 75  at pgm-ctr: 145 \\n", 28\) += 28)",
    R"(exit_group\(75\) += \?)",
};
// The terminal is opened for the message alone and closed before the end.
const std::vector<std::string> kMessageOnTheTerminal = {
    R"(openat\(AT_FDCWD, "/dev/tty", O_WRONLY\|O_NOCTTY\|O_CLOEXEC\) += 3)",
    R"(write\(3, "\\nError 75  at pgm-ctr: 145 \\n", 28\) += 28)",
    R"(close\(3\) += 0)",
    R"(exit_group\(75\) += \?)",
};

class SystemCalls : public ::testing::TestWithParam<TraceCase> {
 protected:
  TempDirectory directory_;
};

TEST_P(SystemCalls, AreExactlyTheTable) {
  if (system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "a sanitized program makes calls of its runtime's own";
#endif
#if !defined(__x86_64__)
  GTEST_SKIP() << "the table names the calls as x86-64 Linux makes them";
#endif
  MakeFiles(directory_.path(), GetParam().before);
  if (GetParam().before.count("hello.bb") != 0) {
    ASSERT_EQ(chmod((directory_ / "hello.bb").c_str(), kOldNoteMode), 0);
  }
  if (GetParam().directoryAtNote) std::filesystem::create_directory(directory_ / "hello.bb");
  const std::vector<std::string> calls = ProgramCalls(TraceOf(directory_.path(), GetParam().terminal));
  const std::vector<std::string>& expected = GetParam().calls;
  for (size_t index = 0; index < std::max(calls.size(), expected.size()); ++index) {
    const std::string call = index < calls.size() ? calls[index] : "(no call)";
    const std::string pattern = index < expected.size() ? expected[index] : "(no call)";
    ASSERT_TRUE(index < calls.size() && index < expected.size() && std::regex_match(call, std::regex(pattern)))
        << "call " << index + 1 << ": " << call << "\n  expected: " << pattern;
  }
}

const std::string kTwoRecords = Record("first") + Record("second");

INSTANTIATE_TEST_SUITE_P(Runs, SystemCalls,
                         ::testing::Values(TraceCase{"FirstRun",
                                                     {{"message", kTwoRecords}},
                                                     false,
                                                     Join({kStart, kNoNoteYet, kNewNote, NoteWritten("4"),
                                                           kFolderFlushed, kEnd})},
                                           TraceCase{"DailyRun",
                                                     {{"message", kTwoRecords}, {"hello.bb", "old\r\n"}},
                                                     false,
                                                     Join({kStart, kOldNote, NoteWritten("5"), kEnd})},
                                           TraceCase{"RefusedNote",
                                                     {{"message", kTwoRecords}},
                                                     true,
                                                     Join({kStart, kRefusedNote, kMessageOnStandardError})},
                                           TraceCase{"DailyRunOnATerminal",
                                                     {{"message", kTwoRecords}, {"hello.bb", "old\r\n"}},
                                                     false,
                                                     Join({kStart, kOldNote, NoteWritten("5"), kEnd}),
                                                     true},
                                           TraceCase{"RefusedNoteOnATerminal",
                                                     {{"message", kTwoRecords}},
                                                     true,
                                                     Join({kStart, kRefusedNote, kMessageOnTheTerminal}),
                                                     true}),
                         [](const ::testing::TestParamInfo<TraceCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace e2e
