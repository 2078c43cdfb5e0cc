// Fatal errors: the message, its number and place, the exit code, and what is
// left in the directory. Runs without a controlling terminal, so the message
// comes on standard error. Where the suite runs as root the program runs as an
// unprivileged user, so that the modes below count.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/folder_files.h"
#include "tests/support/program_run.h"

#ifndef HELLO_FAULT_LIBRARY
#error "HELLO_FAULT_LIBRARY must name the fault library"
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Message(int error, int place) {
  return "\nError " + std::to_string(error) + "  at pgm-ctr: " + std::to_string(place) + " \n";
}

const std::string kRecords = Record("first record") + Record("second record");
const std::string kOldNote = "old note\r\n";

struct FailureCase {
  const char* name;
  const char* clock;
  Files before;                       // made before the run
  std::vector<std::string> readOnly;  // names made mode 0444; "." for the directory (0555)
  int error;
  int place;
  Files after;
  bool fullDisk = false;  // the folder is a small disk of its own, filled up
  long fileSizeLimit = -1;
};

void PrintTo(const FailureCase& example, std::ostream* out) { *out << example.name; }

class FatalError : public ::testing::TestWithParam<FailureCase> {
 protected:
  TempDirectory directory_;
};

TEST_P(FatalError, EndsTheRun) {
  const FailureCase& example = GetParam();
  RunOptions options = RunOptions().At(example.clock).LimitFileSize(example.fileSizeLimit);
  std::optional<SmallDisk> disk;
  if (example.fullDisk) {
    disk.emplace(directory_.path());
    for (const std::string& setting : disk->Settings(HELLO_FAULT_LIBRARY)) options.With(setting);
  }
  MakeFiles(directory_.path(), example.before);
  if (disk) disk->FillUp();
  for (const std::string& name : example.readOnly) {
    ASSERT_EQ(chmod((directory_ / name).c_str(), name == "." ? 0555 : 0444), 0);
  }

  const RunResult result = RunHello(directory_.path(), options);

  EXPECT_EQ(result.exitCode, example.error);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, Message(example.error, example.place));
  Files after = Holdings(directory_.path());
  if (disk) after.erase(SmallDisk::kFiller);
  EXPECT_EQ(after, example.after);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FatalError,
    ::testing::Values(
        FailureCase{"ReadOnlyMessageFile",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}},
                    {"message"},
                    75,
                    27,
                    {{"message", kRecords}}},
        FailureCase{"ReadOnlyNote",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {"hello.bb"},
                    75,
                    145,
                    {{"message", kRecords}, {"hello.bb", kOldNote}}},
        FailureCase{"MissingMessageInDirectoryThatMayNotBeWritten", "2026-12-22 10:00:30", {}, {"."}, 75, 27, {}},
        FailureCase{"NoteNotMadeInDirectoryThatMayNotBeWritten",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}},
                    {"."},
                    75,
                    145,
                    {{"message", kRecords}}},
        // A full disk keeps the earlier note; the write of the greeting fails.
        FailureCase{"FullDiskAtNight",
                    "2026-12-22 01:30:00",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {},
                    61,
                    244,
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    true},
        FailureCase{"FullDiskInTheMorning",
                    "2026-12-22 05:00:00",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {},
                    61,
                    315,
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    true},
        FailureCase{"FullDiskByDay",
                    "2026-12-22 12:00:00",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {},
                    61,
                    386,
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    true},
        FailureCase{"FullDiskInTheEvening",
                    "2026-12-22 19:45:00",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {},
                    61,
                    457,
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    true},
        FailureCase{"FullDiskLateAtNight",
                    "2026-12-22 23:59:59",
                    {{"message", kRecords}},
                    {},
                    61,
                    244,
                    {{"message", kRecords}},
                    true},
        // A path through something that is not a directory is not found.
        FailureCase{"MessagePathThroughAFile",
                    "2026-12-22 10:00:30",
                    {{"plain", "x"}, {"message", "->plain/message"}},
                    {},
                    76,
                    27,
                    {{"plain", "x"}, {"message", "->plain/message"}}},
        // A message file that is a link to nothing is not found, and nothing is
        // made where it leads.
        FailureCase{"MessageLinkToNothing",
                    "2026-12-22 10:00:30",
                    {{"message", "->gone"}},
                    {},
                    53,
                    27,
                    {{"message", "->gone"}}},
        // A file-size limit is a full disk: the record's write is cut short.
        FailureCase{"NoteBeyondTheFileSizeLimit",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    {},
                    61,
                    472,
                    {{"message", kRecords}, {"hello.bb", kOldNote}},
                    false,
                    50}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

// A path through a directory that does not exist is "path not found" (76) as
// well; the host answers "file not found" (53) when the missing directory lies
// behind a symbolic link. Enable when that is settled.
TEST(FatalErrorPath, MessagePathThroughAMissingDirectory) {
  TempDirectory directory;
  fs::create_symlink("missing/message", directory / "message");
  const RunResult result = RunHello(directory.path());
  EXPECT_EQ(result.exitCode, 76);
  EXPECT_EQ(result.err, Message(76, 27));
}

// A message file of 3 GiB, past the 2 GiB that a 32-bit file position without
// large-file support reaches, opens; the run ends at the read of the drawn
// record with error 63, and the file is left as it was. The file is sparse.
TEST(FatalErrorLength, AMessageFileOf3GiBFailsAtTheRecordRead) {
  constexpr off_t kLength = off_t{3} << 30;
  TempDirectory directory;
  WriteFile(directory / "message", "");
  ASSERT_EQ(truncate((directory / "message").c_str(), kLength), 0);

  const RunResult result = RunHello(directory.path());

  EXPECT_EQ(result.exitCode, 63);
  EXPECT_EQ(result.err, Message(63, 118));
  EXPECT_EQ(fs::file_size(directory / "message"), static_cast<uintmax_t>(kLength));
}

// DOS's file positions have 32 bits: a message file of 4 GiB or more is refused
// at its open, as access denied, and left as it was. The files are sparse.
TEST(FatalErrorLength, AMessageFileOf4GiBOrMoreIsRefused) {
  for (const off_t length : {off_t{1} << 32, off_t{5'000'000'000}}) {
    TempDirectory directory;
    WriteFile(directory / "message", "");
    ASSERT_EQ(truncate((directory / "message").c_str(), length), 0);

    const RunResult result = RunHello(directory.path());

    EXPECT_EQ(result.exitCode, 75) << length;
    EXPECT_EQ(result.err, Message(75, 27)) << length;
    EXPECT_EQ(DirectoryNames(directory.path()), std::vector<std::string>{"message"}) << length;
    EXPECT_EQ(fs::file_size(directory / "message"), static_cast<uintmax_t>(length));
  }
}

}  // namespace
}  // namespace e2e
