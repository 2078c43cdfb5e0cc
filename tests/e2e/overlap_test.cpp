// Runs that overlap in one folder, each with a greeting of its own (clocks in
// different day periods, as users with different time zones would have), and a
// reader of the note in a loop beside them: every note that the reader sees and
// every note a round leaves is whole, the one before the runs or one run's own.
// Bounded: a fixed number of rounds of a few runs, some seconds in all.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/note_cases.h"
#include "tests/support/program_run.h"

namespace e2e {
namespace {

// The whole of `path` as one read sees it; empty when it cannot be opened.
std::string ReadOnce(const std::filesystem::path& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return {};
  std::string bytes;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(file);
  return bytes;
}

// A reader of the note in a loop, in a process of its own: the test process
// stays single-threaded, so the runs it forks never start with a lock that
// another of its threads held at the fork (the allocator's, or an emulator's).
// It reads until Stop, then hands back every distinct note it saw.
class Reader {
 public:
  struct Seen {
    std::set<std::string> notes;
    long reads = 0;
  };

  explicit Reader(const std::filesystem::path& note) {
    int control[2];
    int report[2];
    if (pipe2(control, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      close(control[1]);
      close(report[0]);
      fcntl(control[0], F_SETFL, O_NONBLOCK);
      Seen seen;
      char byte = 0;
      while (read(control[0], &byte, 1) != 0) {  // until the test closes its end
        seen.notes.insert(ReadOnce(note));
        ++seen.reads;
      }
      std::string out = std::to_string(seen.reads) + "\n";
      for (const std::string& text : seen.notes) out += std::to_string(text.size()) + "\n" + text;
      for (size_t done = 0; done < out.size();) {
        const ssize_t put = write(report[1], out.data() + done, out.size() - done);
        if (put <= 0) _exit(1);
        done += static_cast<size_t>(put);
      }
      _exit(0);
    }
    close(control[0]);
    close(report[1]);
    control_ = control[1];
    report_ = report[0];
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    if (pid_ > 0) Stop();
  }

  Seen Stop() {
    close(control_);
    std::string bytes;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(report_, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
    close(report_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    Seen seen;
    size_t at = bytes.find('\n');
    if (at == std::string::npos) return seen;
    seen.reads = std::stol(bytes.substr(0, at));
    for (++at; at < bytes.size();) {
      const size_t end = bytes.find('\n', at);
      const size_t length = std::stoul(bytes.substr(at, end - at));
      seen.notes.insert(bytes.substr(end + 1, length));
      at = end + 1 + length;
    }
    return seen;
  }

 private:
  pid_t pid_ = -1;
  int control_ = -1;
  int report_ = -1;
};

TEST(OverlappingRuns, LeaveOneWholeNoteAndAReaderNeverSeesAPart) {
  constexpr int kRounds = 40;
  const std::vector<Moment> moments = {{1, 30, 0, 0}, {5, 0, 0, 0}, {12, 0, 0, 0}, {19, 45, 0, 0}};
  const std::string message = Records(36);
  const std::string oldNote = "an old note\r\n";

  std::set<std::string> whole = {oldNote};
  for (const Moment& moment : moments) whole.insert(NoteAt(message, moment));

  TempDirectory directory;
  MakeFiles(directory.path(), {{"message", message}, {"hello.bb", oldNote}});
  Reader reader(directory / "hello.bb");

  for (int round = 0; round < kRounds; ++round) {
    std::vector<Running> runs;
    for (const Moment& moment : moments) runs.push_back(StartHello(directory.path(), RunOptions().At(moment.Clock())));
    for (Running& running : runs) {
      const RunResult result = FinishHello(running);
      EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    const std::string final = ReadOnce(directory / "hello.bb");
    EXPECT_TRUE(final != oldNote && whole.count(final) == 1) << "round " << round << ": " << final;
    EXPECT_EQ(DirectoryNames(directory.path()), (std::vector<std::string>{"hello.bb", "message"})) << round;
  }
  const Reader::Seen seen = reader.Stop();
  for (const std::string& note : seen.notes) EXPECT_EQ(whole.count(note), 1u) << "a reader saw: " << note;
  EXPECT_GT(seen.reads, 100);
  RecordProperty("reads", static_cast<int>(seen.reads));
}

}  // namespace
}  // namespace e2e
