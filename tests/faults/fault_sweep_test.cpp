// The built program with faults given to its real system calls: for each
// function of the host's table of system calls that a run makes, each errno
// that function can give, and each call N of a run, one run in which the Nth
// call fails with that errno. Every run must end as the oracle says
// (fault_oracle.h: exit code, message and place), never crash or hang, and
// leave the folder as a run that failed there may leave it: the message file
// never changed, the note as it was (a failed run keeps the earlier note, or
// none) and no temporary file behind. An interrupted call is made again and
// leaves no trace.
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

// Everything in the folder but the note: what was there stays as it was, and
// what the program makes (the message file where it was missing) is either not
// made yet or as a run without a fault makes it.
void ExpectOthersLeftRightly(const Folder& folder, const Outcome& normal, const Outcome& run, const std::string& what) {
  for (const auto& [name, contents] : run.after) {
    if (name == kNote) continue;
    const auto before = folder.before.find(name);
    if (before != folder.before.end()) {
      EXPECT_EQ(contents, before->second) << what << ": " << name << " changed";
      continue;
    }
    const auto made = normal.after.find(name);
    EXPECT_TRUE(made != normal.after.end() && made->second == contents) << what << ": " << name << " left behind";
  }
  for (const auto& [name, contents] : folder.before) {
    EXPECT_TRUE(run.after.count(name) == 1) << what << ": " << name << " gone";
  }
}

// The note after a fatal error at `place`: the earlier one, whatever had been
// written of the new one.
void ExpectNoteAfterFailure(const Folder& folder, const Outcome& run, int place, const std::string& what) {
  EXPECT_EQ(NoteIn(run.after), NoteIn(folder.before)) << what << ": the earlier note after a failure at " << place;
}

Holdings NamesInLowerCase(const Holdings& holdings) {
  Holdings lower;
  for (const auto& [name, contents] : holdings) {
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    lower[folded] = contents;
  }
  return lower;
}

void ExpectOutcome(const Folder& folder, const Outcome& normal, const Fault& fault, const Outcome& run,
                   int& lastPlace) {
  const std::string what = std::string(folder.name) + ", " + Describe(fault);
  ASSERT_FALSE(run.hung) << what << ": hung";
  ASSERT_EQ(run.signal, 0) << what << ": ended by signal " << run.signal;
  EXPECT_EQ(run.out, "") << what;
  Effect effect = EffectOf(fault.function, fault.errnoValue, fault.call, NoteCallsOf(folder));
  const bool anyCase = effect == Effect::UnchangedOrFails;
  if (effect == Effect::UnchangedOrFails) effect = run.exitCode == 0 ? Effect::Unchanged : Effect::Fails;
  switch (effect) {
    case Effect::UnchangedOrFails:
    case Effect::Unchanged:
      EXPECT_EQ(run.exitCode, normal.exitCode) << what;
      EXPECT_EQ(run.err, normal.err) << what;
      EXPECT_EQ(anyCase ? NamesInLowerCase(run.after) : run.after,
                anyCase ? NamesInLowerCase(normal.after) : normal.after)
          << what;
      return;
    case Effect::SomeNote: {
      EXPECT_EQ(run.exitCode, 0) << what;
      EXPECT_EQ(run.err, "") << what;
      const std::optional<std::string> note = NoteIn(run.after);
      EXPECT_TRUE(note && (IsCompleteNote(*note, folder.records) || IsCompleteNote(*note, kZeroRecord)))
          << what << ": " << note.value_or("no note");
      ExpectOthersLeftRightly(folder, normal, run, what);
      return;
    }
    case Effect::Fails: {
      const bool turnedUp = fault.function == "open" && fault.errnoValue == EEXIST && run.exitCode == kFileNotFound;
      const bool linkInPlace = fault.function == "open" && (fault.errnoValue == EACCES || fault.errnoValue == EPERM) &&
                               run.exitCode == kPathNotFound;
      const int number = turnedUp      ? kFileNotFound
                         : linkInPlace ? kPathNotFound
                                       : ErrorNumber(fault.function, fault.errnoValue);
      EXPECT_EQ(run.exitCode, number) << what << ": " << run.err;
      int shown = -1, place = -1;
      sscanf(run.err.c_str(), "\nError %d  at pgm-ctr: %d", &shown, &place);
      EXPECT_EQ(run.err, "\nError " + std::to_string(number) + "  at pgm-ctr: " + std::to_string(place) + " \n")
          << what;
      EXPECT_EQ(kPlaces.at(fault.function).count(place), 1u) << what << ": place " << place;
      // A later call of the same function belongs to the same step or a later one.
      EXPECT_GE(place, lastPlace) << what;
      lastPlace = place;
      ExpectOthersLeftRightly(folder, normal, run, what);
      ExpectNoteAfterFailure(folder, run, place, what);
      return;
    }
  }
}

struct SweepCase {
  const Folder* folder;
  const FunctionRow* function;
};

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  for (const Folder& folder : kFolders) {
    for (const FunctionRow& function : kFunctions) cases.push_back(SweepCase{&folder, &function});
  }
  return cases;
}

void PrintTo(const SweepCase& sweep, std::ostream* out) { *out << sweep.folder->name << ", " << sweep.function->name; }

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryCallFailingWithEveryErrnoEndsAsTheTablesSay) {
  const Folder& folder = *GetParam().folder;
  const FunctionRow& function = *GetParam().function;
  Scratch scratch;

  const Outcome normal = scratch.Run(folder.before, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  ASSERT_EQ(normal.err, "");
  const std::optional<std::string> note = NoteIn(normal.after);
  ASSERT_TRUE(note && IsCompleteNote(*note, folder.records) && note->rfind(kEveningGreeting, 0) == 0)
      << note.value_or("no note");

  int runs = 1, faultsGiven = 0;
  for (const int errnoValue : ErrnosToSweep(function)) {
    int lastPlace = 0;
    for (unsigned long call = 1;; ++call) {
      ASSERT_LT(call, 1000u) << "the calls never end";
      const Fault fault{function.name, call, errnoValue, std::nullopt};
      const Outcome run = scratch.Run(folder.before, fault);
      ++runs;
      faultsGiven += run.faultGiven ? 1 : 0;
      if (!run.faultGiven) {
        // The run made fewer calls: it is the run without a fault.
        EXPECT_EQ(run.exitCode, 0) << Describe(fault);
        EXPECT_EQ(run.after, normal.after) << Describe(fault);
        break;
      }
      ExpectOutcome(folder, normal, fault, run, lastPlace);
      if (HasFatalFailure()) return;
    }
  }
  // The library reaches every function that the run calls, and no other.
  EXPECT_EQ(faultsGiven == 0, folder.uncalled.count(function.name) == 1) << faultsGiven << " faults given";
  RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultSweep, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& test) {
                           std::string name = std::string(test.param.folder->name) + "_" + test.param.function->name;
                           for (char& c : name) {
                             if (c != '_' && !isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace faults
