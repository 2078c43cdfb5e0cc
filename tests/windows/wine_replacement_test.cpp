// Files replaced whole under wine: the table of the rules (as the Linux suites
// run it) against hello.exe's note and hello-message.exe's make -o; both while
// another program holds the file open; 30 runs of hello.exe at once in one
// folder; and what a run killed while its temporary file exists leaves, which
// a later run leaves alone while it is recent or still open.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/note_cases.h"
#include "tests/support/program_run.h"
#include "tests/support/replacement_cases.h"
#include "tests/windows/wine_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Moment;
using e2e::RunResult;
using wine::StartedWindows;
using wine::Windows;
using wine::WindowsRun;
using wine::WineSuite;

constexpr double kHoldingSeconds = 20.0;

// The clock of a run on the day it is made (UTC, as the runs' time zone), at
// `moment`'s time of day; without a moment, now. By that clock a file written
// a day before now is old and one written just now is recent, as the leftover
// rules measure age (the date of Moment::Clock lies days away from now).
std::string TodayAt(const std::optional<Moment>& moment = std::nullopt) {
  const time_t now = time(nullptr);
  tm parts{};
  gmtime_r(&now, &parts);
  char date[16];
  strftime(date, sizeof date, "%Y-%m-%d", &parts);
  return moment.value_or(Moment{parts.tm_hour, parts.tm_min, parts.tm_sec, 0}).Clock(date);
}

// A run of hello.exe (or of the program set after) at `clock`, as the
// unprivileged user, who runs the programs in every case here.
WindowsRun RunAt(const std::string& clock) {
  WindowsRun run;
  run.clock = clock;
  run.unprivileged = true;
  return run;
}

// The table's programs as the Windows build runs them: as the unprivileged
// user unless the case asks for root; a run clears old leftovers, and a file
// it replaces keeps the attributes, not the mode and owner.
replacement::Program OnWindows(replacement::Program program, Windows which, std::vector<std::string> arguments) {
  program.run = [which, arguments](const fs::path& folder, bool asRoot) {
    WindowsRun run = RunAt(TodayAt(replacement::kHelloMoment));
    run.unprivileged = !asRoot;
    run.program = which;
    run.arguments = arguments;
    return WineSuite::RunWindows(folder, run).exitCode;
  };
  program.clearsLeftovers = true;
  program.keepsModeAndOwner = false;
  return program;
}

const std::vector<std::string> kMakeArguments = {"make", "-o", "message", "lines.txt"};

replacement::Program WindowsProgram(Windows which) {
  if (which == Windows::Tool) return OnWindows(replacement::ToolOutput(), which, kMakeArguments);
  return OnWindows(replacement::HelloNote(), which, {});
}

std::string ProgramName(Windows which) { return which == Windows::Tool ? "MakeOutput" : "Note"; }

std::vector<replacement::Case> WindowsCases() {
  std::vector<replacement::Case> cases;
  for (const replacement::Case& example : replacement::kCases) {
    if (example.onWindows) cases.push_back(example);
  }
  return cases;
}

class WindowsByRule : public ::testing::TestWithParam<std::tuple<replacement::Case, Windows>> {};

TEST_P(WindowsByRule, IsLeftAsTheRuleSays) {
  const auto& [example, which] = GetParam();
  const std::string unavailable = replacement::Unavailable(example);
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  replacement::RunCase(example, WindowsProgram(which), WineSuite::NewDirectory(true));
}

INSTANTIATE_TEST_SUITE_P(Rules, WindowsByRule,
                         ::testing::Combine(::testing::ValuesIn(WindowsCases()),
                                            ::testing::Values(Windows::Hello, Windows::Tool)),
                         [](const auto& test) {
                           return ProgramName(std::get<1>(test.param)) + std::get<0>(test.param).name;
                         });

// A make.exe that fails after writing a part of its records leaves OUT as it
// was in every case, rewritten in place or not.
class WindowsFailedMake : public ::testing::TestWithParam<replacement::Case> {};

TEST_P(WindowsFailedMake, LeavesOutAsItWas) {
  const std::string unavailable = replacement::Unavailable(GetParam());
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  replacement::RunCase(GetParam(), OnWindows(replacement::FailedToolOutput(), Windows::Tool, kMakeArguments),
                       WineSuite::NewDirectory(true));
}

INSTANTIATE_TEST_SUITE_P(Rules, WindowsFailedMake, ::testing::ValuesIn(WindowsCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Another program that holds `name` in `folder` open, sharing it as `sharing`
// says (file_holder.exe), as the unprivileged user, who runs the programs.
class Holder {
 public:
  Holder(const fs::path& folder, const std::string& name, const std::string& sharing) {
    WindowsRun run = RunAt(TodayAt());
    run.program = Windows::FileHolder;
    run.arguments = {name, sharing};
    started_ = WineSuite::StartWindows(folder, run);
    holding_ = WineSuite::AwaitOutput(started_, "holding\n", kHoldingSeconds);
  }
  ~Holder() {
    if (started_.running.pid > 0) LetGo();
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  bool holding() const { return holding_; }
  // Ends the hold: its exit code (0 when it held the file to the end).
  int LetGo() { return WineSuite::FinishWindows(started_).exitCode; }

 private:
  StartedWindows started_;
  bool holding_ = false;
};

// While another program holds the file open, sharing reading and writing, a
// run writes the whole new file: wine refuses to move a file over one that is
// open, so it is rewritten in place after the tries of the move (on Windows, a
// holder that shares deleting too may let the move through). One that holds
// it without sharing writing keeps the run from writing it at all: the run
// fails as access denied (hello's error 75) and the earlier file stays.
struct HeldCase {
  const char* name;
  Windows program;
  const char* sharing;
  int exitCode;  // 0: the new file written
};

void PrintTo(const HeldCase& example, std::ostream* out) { *out << example.name; }

class WindowsHeldFile : public ::testing::TestWithParam<HeldCase> {};

TEST_P(WindowsHeldFile, IsWrittenWholeWhereTheHolderSharesWriting) {
  const HeldCase& example = GetParam();
  const replacement::Program program = WindowsProgram(example.program);
  const fs::path folder = WineSuite::NewDirectory(true);
  program.prepare(folder);
  const std::string earlier = "the earlier file\r\n";
  e2e::WriteFile(folder / program.target, earlier);
  Holder holder(folder, program.target, example.sharing);
  ASSERT_TRUE(holder.holding()) << "file_holder.exe did not take the file";
  EXPECT_EQ(program.run(folder, false), example.exitCode);
  EXPECT_EQ(e2e::ReadFile(folder / program.target), example.exitCode == 0 ? program.newBytes : earlier);
  EXPECT_EQ(replacement::NamesBeginning(folder, program.TemporaryPrefix()), std::set<std::string>{});
  EXPECT_EQ(holder.LetGo(), 0);
}

INSTANTIATE_TEST_SUITE_P(Holders, WindowsHeldFile,
                         ::testing::Values(HeldCase{"NoteSharedForReadingAndWriting", Windows::Hello, "rw", 0},
                                           HeldCase{"NoteSharedForEverything", Windows::Hello, "rwd", 0},
                                           HeldCase{"NoteSharedForReadingOnly", Windows::Hello, "r", 75},
                                           HeldCase{"MakeOutputSharedForReadingAndWriting", Windows::Tool, "rw", 0},
                                           HeldCase{"MakeOutputSharedForEverything", Windows::Tool, "rwd", 0},
                                           HeldCase{"MakeOutputSharedForReadingOnly", Windows::Tool, "r", 1}),
                         [](const auto& test) { return std::string(test.param.name); });

// 30 runs of hello.exe started at once in one folder that holds an earlier
// note, each at a clock of its own (in four day periods, so that notes differ
// in length and a mix of two shows): every run ends with 0, one run's whole
// note stands, and no temporary file stays. Also while a reader holds the
// note, so that every run rewrites it in place.
class WindowsRunsAtOnce : public ::testing::TestWithParam<bool> {};

TEST_P(WindowsRunsAtOnce, LeaveOneWholeNote) {
  constexpr int kRuns = 30;
  const std::vector<Moment> moments = {{1, 30, 0, 0}, {5, 0, 0, 0}, {12, 0, 0, 0}, {19, 45, 0, 0}};
  const std::string message = e2e::Records(36);
  std::set<std::string> whole;
  for (const Moment& moment : moments) whole.insert(e2e::NoteAt(message, moment));
  const fs::path folder = WineSuite::NewDirectory(true);
  e2e::MakeFiles(folder, {{"message", message}, {"hello.bb", "an old note\r\n"}});
  std::optional<Holder> reader;
  if (GetParam()) {
    reader.emplace(folder, "hello.bb", "rw");
    ASSERT_TRUE(reader->holding());
  }

  std::vector<StartedWindows> runs;
  for (int index = 0; index < kRuns; ++index) {
    const WindowsRun run = RunAt(moments[static_cast<size_t>(index) % moments.size()].Clock());
    runs.push_back(WineSuite::StartWindows(folder, run));
  }
  std::vector<std::string> failures;
  for (StartedWindows& run : runs) {
    const RunResult result = WineSuite::FinishWindows(run);
    if (result.exitCode != 0) failures.push_back(std::to_string(result.exitCode) + " " + result.err);
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
  const std::string note = e2e::ReadFile(folder / "hello.bb");
  EXPECT_EQ(whole.count(note), 1u) << "not one run's whole note: " << note;
  EXPECT_EQ(e2e::DirectoryNames(folder), (std::vector<std::string>{"hello.bb", "message"}));
  if (reader) {
    EXPECT_EQ(reader->LetGo(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowsRunsAtOnce, ::testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "WhileAReaderHoldsTheNote" : "Alone");
});

// Two runs that rewrite a held note in place take turns. The first is slow:
// the fault library, preloaded into wine, waits a second before each of its
// writes to the note, so it has emptied the note and holds it while the
// second, started then, comes to its rewrite. The second waits for the first
// to end and leaves its whole note, of the morning; without turns it would
// write first, and the first's shorter note of the day would stand over the
// start of it.
TEST(WindowsInPlace, RewritesTakeTurns) {
  const std::string message = e2e::Records(4);
  const Moment slow{12, 0, 0, 0};
  const Moment quick{5, 0, 0, 0};
  const fs::path folder = WineSuite::NewDirectory(true);
  e2e::MakeFiles(folder, {{"message", message}, {"hello.bb", "an old note\r\n"}});
  Holder reader(folder, "hello.bb", "rw");
  ASSERT_TRUE(reader.holding());
  WindowsRun first = RunAt(slow.Clock());
  first.settings = {"LD_PRELOAD=" + WineSuite::Copies().faultLibrary.string(), "PAUSE_WRITE_TO=hello.bb",
                    "PAUSE_MILLISECONDS=1000"};
  StartedWindows slowRun = WineSuite::StartWindows(folder, first);
  const double deadline = e2e::MonotonicSeconds() + kHoldingSeconds;
  while (fs::file_size(folder / "hello.bb") != 0 && e2e::MonotonicSeconds() < deadline) {
    const timespec pause{0, 2'000'000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_EQ(fs::file_size(folder / "hello.bb"), 0u) << "the first run did not come to its rewrite";
  StartedWindows quickRun = WineSuite::StartWindows(folder, RunAt(quick.Clock()));
  EXPECT_EQ(WineSuite::FinishWindows(slowRun).exitCode, 0);
  EXPECT_EQ(WineSuite::FinishWindows(quickRun).exitCode, 0);
  EXPECT_EQ(e2e::ReadFile(folder / "hello.bb"), e2e::NoteAt(message, quick));
  EXPECT_EQ(reader.LetGo(), 0);
}

// The bits of Windows's attributes that wine keeps of `path` (hidden and
// system, in the extended attribute user.DOSATTRIB as "0x" and hexadecimal),
// or nothing where it keeps none.
std::optional<unsigned long> KeptAttributes(const fs::path& path) {
  char value[64] = {};
  const ssize_t length = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  if (length <= 0) return std::nullopt;
  return strtoul(value, nullptr, 16);
}

bool KeepsExtendedAttributes(const fs::path& folder) {
  const fs::path probe = folder / "probe";
  e2e::WriteFile(probe, "");
  const bool kept = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  fs::remove(probe);
  return kept;
}

// A leftover as a killed run leaves it, written a day before now.
void PlantOldLeftover(const fs::path& path) {
  e2e::WriteFile(path, "");
  const timespec dayAgo[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), dayAgo, 0), 0);
}

// A run of hello.exe today: it ends with 0 and writes the note of `message`.
void ExpectNoteOfARun(const fs::path& folder, const std::string& message) {
  EXPECT_EQ(WineSuite::RunWindows(folder, RunAt(TodayAt(replacement::kHelloMoment))).exitCode, 0);
  EXPECT_EQ(e2e::ReadFile(folder / "hello.bb"), e2e::NoteAt(message, replacement::kHelloMoment));
}

constexpr unsigned long kHidden = 0x2;
const std::regex kTemporaryName(R"(\.hello\.bb\.[0-9a-f]{8})");

// A run killed while its temporary file exists (the fault library, preloaded
// into wine, sends SIGKILL before the first write to it) leaves that file,
// marked hidden, and the earlier note as it was. A later run leaves it while
// it is recent (ten minutes), and clears one a day old beside it. wine keeps
// the hidden and system attributes only, so the temporary one it was made
// with cannot be seen here.
TEST(WindowsKilledRun, LeavesAHiddenLeftoverThatALaterRunKeepsWhileRecent) {
  const fs::path folder = WineSuite::NewDirectory(true);
  if (!KeepsExtendedAttributes(folder)) GTEST_SKIP() << "the file system here keeps no extended attributes";
  const std::string message = e2e::Records(4);
  const std::string earlier = "an old note\r\n";
  e2e::MakeFiles(folder, {{"message", message}, {"hello.bb", earlier}});
  WindowsRun killed = RunAt(TodayAt());
  killed.settings = {"LD_PRELOAD=" + WineSuite::Copies().faultLibrary.string(), "SIGNAL_WRITE_TO=.hello.bb.",
                     "SIGNAL_NUMBER=9"};
  EXPECT_NE(WineSuite::RunWindows(folder, killed).exitCode, 0);
  EXPECT_EQ(e2e::ReadFile(folder / "hello.bb"), earlier);
  const std::set<std::string> left = replacement::NamesBeginning(folder, ".hello.bb.");
  ASSERT_EQ(left.size(), 1u) << "no temporary file was left";
  const std::string leftover = *left.begin();
  EXPECT_TRUE(std::regex_match(leftover, kTemporaryName)) << leftover;
  EXPECT_EQ(fs::file_size(folder / leftover), 0u) << "the run was not killed before its first write";
  const std::optional<unsigned long> attributes = KeptAttributes(folder / leftover);
  ASSERT_TRUE(attributes.has_value()) << "no attributes kept";
  EXPECT_EQ(*attributes & kHidden, kHidden);

  const std::string old = ".hello.bb.0badf00d";
  PlantOldLeftover(folder / old);
  ExpectNoteOfARun(folder, message);
  EXPECT_EQ(replacement::NamesBeginning(folder, ".hello.bb."), std::set<std::string>{leftover});
}

// An old leftover that a program still holds open without sharing deleting
// (as a run holds its own temporary file) is not removed, and the run writes
// its note all the same.
TEST(WindowsLeftover, StillOpenIsKept) {
  const fs::path folder = WineSuite::NewDirectory(true);
  const std::string message = e2e::Records(4);
  e2e::MakeFiles(folder, {{"message", message}});
  const std::string open = ".hello.bb.00c0ffee";
  PlantOldLeftover(folder / open);
  Holder holder(folder, open, "r");
  ASSERT_TRUE(holder.holding());
  ExpectNoteOfARun(folder, message);
  EXPECT_EQ(replacement::NamesBeginning(folder, ".hello.bb."), std::set<std::string>{open});
  EXPECT_EQ(holder.LetGo(), 0);
}

}  // namespace
