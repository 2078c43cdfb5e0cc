// Runs that overlap in one folder, each with a greeting of its own (clocks in
// different day periods, as users with different time zones would have), and a
// reader of the note in a loop beside them: every note that the reader sees and
// every note a round leaves is whole, the one before the runs or one run's own.
// Bounded: a fixed number of rounds of a few runs, some seconds in all.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

#include "tests/e2e/folder_files.h"
#include "tests/e2e/note_cases.h"
#include "tests/e2e/note_model.h"
#include "tests/e2e/program_run.h"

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

TEST(OverlappingRuns, LeaveOneWholeNoteAndAReaderNeverSeesAPart) {
  constexpr int kRounds = 40;
  const std::vector<Moment> moments = {{1, 30, 0, 0}, {5, 0, 0, 0}, {12, 0, 0, 0}, {19, 45, 0, 0}};
  const std::string message = Records(36);
  const std::string oldNote = "an old note\r\n";

  std::set<std::string> whole = {oldNote};
  for (const Moment& moment : moments) {
    const uint64_t number =
        note_model::RecordNumber(note_model::Draw(moment.Ticks()), note_model::RecordCount(message.size()));
    whole.insert(note_model::Note(moment.Greeting(), note_model::RecordBytes(message, number)));
  }

  TempDirectory directory;
  MakeFiles(directory.path(), {{"message", message}, {"hello.bb", oldNote}});
  std::set<std::string> seen;
  long reads = 0;
  std::jthread reader([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      seen.insert(ReadOnce(directory / "hello.bb"));
      ++reads;
    }
  });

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
  reader.request_stop();  // a jthread is stopped and joined however the body ends
  reader.join();
  for (const std::string& note : seen) EXPECT_EQ(whole.count(note), 1u) << "a reader saw: " << note;
  EXPECT_GT(reads, 100);
  RecordProperty("reads", static_cast<int>(reads));
}

}  // namespace
}  // namespace e2e
