// The run ended from outside at every call in turn, and the break keys
// pressed at every write.
#include <errno.h>
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/fault_oracle.h"
#include "tests/faults/sweep_run.h"

namespace faults {
namespace {

// The run ended from outside at every call in turn: just before the Nth call
// of each function, the process gets a signal. Whatever the moment, the folder
// holds the earlier note or the new one, whole, and the message file as it was.
// A signal that can be caught leaves nothing else behind (it waits while the
// note is made, and the process still ends by it); SIGKILL may leave a
// temporary file, and a later run is not hindered by it.
struct CrashCase {
  const Folder* folder;
  int signal;
};

void PrintTo(const CrashCase& crash, std::ostream* out) { *out << crash.folder->name << ", " << crash.signal; }

class CrashSweep : public ::testing::TestWithParam<CrashCase> {};

bool IsTemporaryName(const std::string& name) { return name.rfind(".hello.bb.", 0) == 0; }

// The run's folder, but for temporary files; answers how many there were.
size_t WithoutTemporaryFiles(Holdings& holdings) {
  size_t removed = 0;
  for (auto entry = holdings.begin(); entry != holdings.end();) {
    if (IsTemporaryName(entry->first)) {
      entry = holdings.erase(entry);
      ++removed;
    } else {
      ++entry;
    }
  }
  return removed;
}

TEST_P(CrashSweep, EveryMomentLeavesAWholeNote) {
  const Folder& folder = *GetParam().folder;
  const int signal = GetParam().signal;
  Scratch scratch;
  const Outcome normal = scratch.Run(folder.before, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  const std::optional<std::string> oldNote = NoteIn(folder.before);
  const std::optional<std::string> newNote = NoteIn(normal.after);

  int moments = 0;
  for (const char* function : {"open", "read", "lseek", "sigprocmask", "write", "close", "fsync", "rename"}) {
    for (unsigned long call = 1;; ++call) {
      ASSERT_LT(call, 100u) << "the calls never end";
      const std::vector<std::string> settings = {std::string("SIGNAL_FUNCTION=") + function,
                                                 "SIGNAL_CALL=" + std::to_string(call),
                                                 "SIGNAL_NUMBER=" + std::to_string(signal)};
      Outcome run = scratch.Run(folder.before, std::nullopt, settings);
      if (!run.faultGiven) break;
      ++moments;
      const std::string what = std::string(function) + " call " + std::to_string(call);
      EXPECT_EQ(run.signal, signal) << what << ": exit " << run.exitCode << " " << run.err;
      const size_t leftovers = WithoutTemporaryFiles(run.after);
      if (signal != SIGKILL) {
        EXPECT_EQ(leftovers, 0u) << what << ": a temporary file stayed";
      }
      const std::optional<std::string> note = NoteIn(run.after);
      EXPECT_TRUE(note == oldNote || note == newNote) << what << ": " << note.value_or("no note");
      // The other files as they were, or (a missing message file made) as the
      // run without a signal leaves them.
      Holdings others = run.after, othersBefore = folder.before, othersAfter = normal.after;
      others.erase(kNote);
      othersBefore.erase(kNote);
      othersAfter.erase(kNote);
      EXPECT_TRUE(others == othersAfter || (note == oldNote && others == othersBefore)) << what;
      if (signal == SIGKILL) {
        // A later run in the folder as the killed one left it.
        Outcome later = scratch.RunAgain(std::nullopt);
        EXPECT_EQ(later.exitCode, 0) << what << ": the run after: " << later.err;
        WithoutTemporaryFiles(later.after);
        EXPECT_EQ(later.after, normal.after) << what << ": the run after";
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(moments, 10);
  RecordProperty("moments", moments);
}

// A break key pressed at any moment of a run is the program's Ctrl+Break,
// which its keyboard handler absorbs: the run goes on and writes the note it
// writes without one, and the process's own handler returns to where the
// signal came.
TEST(BreakKeys, APressAtEveryWriteIsAbsorbed) {
  const Folder& folder = kFolders[0];
  Scratch scratch;
  const Outcome normal = scratch.Run(folder.before, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  for (const int signal : {SIGINT, SIGQUIT}) {
    for (unsigned long call = 1;; ++call) {
      ASSERT_LT(call, 100u) << "the calls never end";
      const Outcome run = scratch.Run(folder.before, std::nullopt,
                                      {"SIGNAL_FUNCTION=write", "SIGNAL_CALL=" + std::to_string(call),
                                       "SIGNAL_NUMBER=" + std::to_string(signal)});
      if (!run.faultGiven) {
        EXPECT_GT(call, 6u) << "fewer writes than a note has";
        break;
      }
      const std::string what = std::string(sigabbrev_np(signal)) + " at write " + std::to_string(call);
      EXPECT_EQ(run.signal, 0) << what;
      EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err;
      EXPECT_EQ(run.after, normal.after) << what;
      if (HasFailure()) return;
    }
  }
}

std::vector<CrashCase> AllCrashes() {
  std::vector<CrashCase> crashes;
  for (const Folder& folder : kFolders) {
    for (const int signal : SignalsToSend()) crashes.push_back(CrashCase{&folder, signal});
  }
  return crashes;
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSweep, ::testing::ValuesIn(AllCrashes()),
                         [](const ::testing::TestParamInfo<CrashCase>& test) {
                           // A real-time signal has no abbreviation of its own.
                           const char* abbreviation = sigabbrev_np(test.param.signal);
                           return std::string(test.param.folder->name) + "_" +
                                  (abbreviation != nullptr ? std::string(abbreviation)
                                                           : "RT" + std::to_string(test.param.signal));
                         });

}  // namespace
}  // namespace faults
