// hello.exe under wine: every note byte for byte as the Linux program writes it
// for the same message file and the same frozen time, the failures with their
// message on the console only, the break keys, and what the program imports.
//
// Usage: hello_wine_tests [gtest options] HELLO.EXE BREAK_PROBE.EXE LINUX-HELLO HELLO-MESSAGE.EXE FILE_HOLDER.EXE
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/folder_files.h"
#include "tests/support/note_cases.h"
#include "tests/support/note_model.h"
#include "tests/support/program_run.h"
#include "tests/windows/wine_run.h"

#ifndef HELLO_FAULT_LIBRARY
#error "HELLO_FAULT_LIBRARY must name the fault library"
#endif

namespace {

namespace fs = std::filesystem;
using e2e::Moment;
using e2e::ReadFile;
using e2e::Record;
using e2e::RunResult;
using e2e::WriteFile;
using wine::Console;
using wine::WindowsRun;
using wine::WineSuite;

using e2e::Files;
using e2e::Holdings;

// Windows keeps the local time to the millisecond: both programs run at the
// case's moment with its microseconds cut to whole milliseconds.
std::string MillisecondClock(Moment moment) {
  moment.microsecond = moment.microsecond / 1000 * 1000;
  return moment.Clock();
}

// Runs both programs on copies of `files` at `clock`; both must succeed quietly
// and leave the same files, the note the same to the byte.
void ExpectSameNotes(const Files& files, const std::string& clock, const std::vector<std::string>& settings = {}) {
  const fs::path linuxDirectory = WineSuite::NewDirectory(false);
  const fs::path windowsDirectory = WineSuite::NewDirectory(false);
  e2e::MakeFiles(linuxDirectory, files);
  e2e::MakeFiles(windowsDirectory, files);
  const RunResult linux = WineSuite::RunLinux(linuxDirectory, clock, settings);
  ASSERT_EQ(linux.exitCode, 0) << "the Linux program failed: " << linux.err;
  WindowsRun run;
  run.clock = clock;
  run.settings = settings;
  const RunResult windows = WineSuite::RunWindows(windowsDirectory, run);
  EXPECT_EQ(windows.exitCode, 0);
  EXPECT_EQ(windows.out, "");
  EXPECT_EQ(windows.err, "");
  const Files linuxFiles = Holdings(linuxDirectory);
  const Files windowsFiles = Holdings(windowsDirectory);
  ASSERT_TRUE(linuxFiles.count("hello.bb") != 0 || linuxFiles.count("HELLO.BB") != 0 ||
              linuxFiles.count("Hello.Bb") != 0);
  EXPECT_EQ(windowsFiles, linuxFiles);
}

class WindowsNote : public ::testing::TestWithParam<e2e::NoteCase> {};

TEST_P(WindowsNote, IsTheLinuxNote) {
  ExpectSameNotes({{"message", GetParam().message}}, MillisecondClock(GetParam().moment));
}

INSTANTIATE_TEST_SUITE_P(Messages, WindowsNote, ::testing::ValuesIn(e2e::kNoteCases),
                         [](const ::testing::TestParamInfo<e2e::NoteCase>& test) {
                           return std::string(test.param.name);
                         });

class WindowsReplacing : public ::testing::TestWithParam<e2e::ReplaceCase> {};

// The note replaces what stood at its name as the Linux program's does.
TEST_P(WindowsReplacing, AsOnLinux) {
  Files files{{"message", e2e::Records(4)}};
  for (const auto& [name, contents] : GetParam().others) files[name] = contents;
  ExpectSameNotes(files, "2026-12-22 16:45:00");
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsReplacing, ::testing::ValuesIn(e2e::kReplaceCases),
                         [](const ::testing::TestParamInfo<e2e::ReplaceCase>& test) {
                           return std::string(test.param.name);
                         });

class WindowsGreeting : public ::testing::TestWithParam<e2e::GreetingCase> {};

TEST_P(WindowsGreeting, IsTheLinuxNote) {
  const Moment moment{GetParam().hour, GetParam().minute, 59, 999000};
  ExpectSameNotes({{"message", e2e::Records(7)}}, moment.Clock());
}

INSTANTIATE_TEST_SUITE_P(DayPeriods, WindowsGreeting, ::testing::ValuesIn(e2e::kGreetingCases),
                         [](const ::testing::TestParamInfo<e2e::GreetingCase>& test) {
                           char name[16];
                           snprintf(name, sizeof name, "At%02d%02d", test.param.hour, test.param.minute);
                           return std::string(name);
                         });

class WindowsName : public ::testing::TestWithParam<e2e::NameCase> {};

TEST_P(WindowsName, IsTheLinuxName) {
  Files files = {{GetParam().messageName, e2e::Records(9)}};
  if (GetParam().oldNoteName != nullptr) files[GetParam().oldNoteName] = std::string(300, 'o');
  ExpectSameNotes(files, Moment{20, 15, 0, 0}.Clock());
}

INSTANTIATE_TEST_SUITE_P(Names, WindowsName, ::testing::ValuesIn(e2e::kNameCases));

class WindowsSetting : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowsSetting, ChangesNothing) {
  ExpectSameNotes({{"message", e2e::Records(23)}}, Moment{16, 5, 12, 0}.Clock(), {GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Settings, WindowsSetting, ::testing::ValuesIn(e2e::kSettings));

// An environment block larger than DOS would give, which the lookups of both
// settings walk to its end: read no further than DOS would give it.
TEST(WindowsRun, LargeEnvironmentChangesNothing) {
  ExpectSameNotes({{"message", e2e::Records(23)}}, Moment{16, 5, 12, 0}.Clock(), {"LARGE=" + std::string(40000, 'x')});
}

// A sparse message file of 16,777,217 records, beyond what 16 bits of a
// file position hold: marked records only where the draw lands and beside it.
TEST(WindowsRun, SparseFileOfManyRecords) {
  constexpr off_t kLength = off_t{80} * 16777217;
  const Moment moment{15, 42, 7, 300000};
  const uint64_t number = note_model::RecordNumber(note_model::Draw(moment.Ticks()),
                                                   note_model::RecordCount(static_cast<uint64_t>(kLength)));
  const fs::path linuxDirectory = WineSuite::NewDirectory(false);
  const fs::path windowsDirectory = WineSuite::NewDirectory(false);
  for (const fs::path& directory : {linuxDirectory, windowsDirectory}) {
    e2e::MakeSparseMessage(directory, kLength, {number - 1, number, number + 1});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  ASSERT_EQ(WineSuite::RunLinux(linuxDirectory, moment.Clock()).exitCode, 0);
  WindowsRun run;
  run.clock = moment.Clock();
  EXPECT_EQ(WineSuite::RunWindows(windowsDirectory, run).exitCode, 0);
  const std::string note = ReadFile(windowsDirectory / "hello.bb");
  EXPECT_EQ(note, ReadFile(linuxDirectory / "hello.bb"));
  EXPECT_NE(note.find("record " + std::to_string(number)), std::string::npos);
}

// A message file of 4 GiB or more is refused at its open on both programs, as
// a program without large-file support is refused, and left as it is.
TEST(WindowsRun, MessageFileOf4GiBOrMoreIsRefused) {
  constexpr off_t kLength = 5'000'000'000;
  const fs::path linuxDirectory = WineSuite::NewDirectory(false);
  const fs::path windowsDirectory = WineSuite::NewDirectory(false);
  for (const fs::path& directory : {linuxDirectory, windowsDirectory}) {
    e2e::MakeSparseMessage(directory, kLength);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  const char* const clock = "2026-12-22 10:00:30";
  EXPECT_EQ(WineSuite::RunLinux(linuxDirectory, clock).exitCode, 75);
  WindowsRun run;
  run.clock = clock;
  run.console = Console::OnStandardOutput;
  const RunResult result = WineSuite::RunWindows(windowsDirectory, run);
  EXPECT_EQ(result.exitCode, 75);
  EXPECT_EQ(wine::ShownLines(result.screen), std::vector<std::string>{"Error 75  at pgm-ctr: 27"});
  for (const fs::path& directory : {linuxDirectory, windowsDirectory}) {
    EXPECT_EQ(fs::file_size(directory / "message"), static_cast<uintmax_t>(kLength)) << directory;
    EXPECT_FALSE(fs::exists(directory / "hello.bb")) << directory;
  }
}

TEST(WindowsRun, MissingMessageFileIsCreatedEmpty) { ExpectSameNotes({}, Moment{10, 0, 30, 0}.Clock()); }

TEST(WindowsRun, LongerOldNoteIsReplaced) {
  ExpectSameNotes({{"message", e2e::Records(5)}, {"hello.bb", std::string(5000, 'o')}}, Moment{7, 30, 0, 0}.Clock());
}

// The command line: "--help" or "--version" alone answered on standard output
// in lines ended by CR LF, with exit 0 and the folder left empty; any other
// command line ignored, so the run makes its note.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string outStart;  // "" for an ordinary run
  std::string outPart;
};

class WindowsCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(WindowsCommandLine, AnswersOrRuns) {
  const CommandLineCase& test = GetParam();
  const fs::path directory = WineSuite::NewDirectory(false);
  WindowsRun run;
  run.clock = "2026-12-22 10:00:30";
  run.arguments = test.arguments;
  const RunResult result = WineSuite::RunWindows(directory, run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const e2e::Files files = Holdings(directory);
  if (test.outStart.empty()) {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count("hello.bb"), 1u);
  } else {
    EXPECT_EQ(result.out.substr(0, test.outStart.size()), test.outStart);
    EXPECT_NE(result.out.find(test.outPart), std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "\r\n");
    EXPECT_TRUE(files.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, WindowsCommandLine,
                         ::testing::Values(CommandLineCase{"Help",
                                                           {"--help"},
                                                           "Usage: hello [--help | --version]\r\nWrites hello.bb:",
                                                           "Manual: README.txt beside hello.exe\r\n"},
                                           CommandLineCase{"Version",
                                                           {"--version"},
                                                           "hello " HELLO_VERSION
                                                           "\r\nCopyright (c) 2026 the hello authors\r\n",
                                                           "MIT License"},
                                           CommandLineCase{"HelpWithMoreIsIgnored", {"--help", "x"}, "", ""},
                                           CommandLineCase{"ShortHelpIsIgnored", {"-h"}, "", ""},
                                           CommandLineCase{"LongerWordIsIgnored", {"--helpx"}, "", ""},
                                           CommandLineCase{"SlashQuestionIsIgnored", {"/?"}, "", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

// Fatal errors: the message on the console, once, and nothing on standard
// output or standard error; the files as they were.
struct FailureCase {
  const char* name;
  const char* clock;
  Files before;
  std::vector<std::string> readOnly;  // names made mode 0444; "." for the directory (0555)
  int error;
  int place;
  bool fullDisk = false;  // the folder is a small disk of its own, filled up
};

void PrintTo(const FailureCase& example, std::ostream* out) { *out << example.name; }

const std::string kRecords = Record("first record") + Record("second record");

std::string MessageShown(int error, int place) {
  return "Error " + std::to_string(error) + "  at pgm-ctr: " + std::to_string(place);
}

class WindowsFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WindowsFailure, ShowsItsMessageOnTheConsoleOnly) {
  const FailureCase& example = GetParam();
  for (const Console console : {Console::OnStandardOutput, Console::OnStandardError}) {
    SCOPED_TRACE(console == Console::OnStandardOutput ? "console on standard output" : "console on standard error");
    const fs::path directory = WineSuite::NewDirectory(true);
    WindowsRun run;
    std::optional<e2e::SmallDisk> disk;
    if (example.fullDisk) {
      disk.emplace(directory);
      run.settings = disk->Settings(WineSuite::Copies().faultLibrary.string());
    }
    e2e::MakeFiles(directory, example.before);
    if (disk) disk->FillUp();
    for (const std::string& name : example.readOnly) {
      ASSERT_EQ(chmod((directory / name).c_str(), name == "." ? 0555 : 0444), 0);
    }
    run.clock = example.clock;
    run.console = console;
    run.unprivileged = true;
    const RunResult result = WineSuite::RunWindows(directory, run);
    EXPECT_EQ(result.exitCode, example.error);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(wine::ShownLines(result.screen), std::vector<std::string>{MessageShown(example.error, example.place)});
    chmod(directory.c_str(), 0755);
    Files after = Holdings(directory);
    if (disk) after.erase(e2e::SmallDisk::kFiller);
    EXPECT_EQ(after, example.before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, WindowsFailure,
    ::testing::Values(
        FailureCase{"ReadOnlyMessageFile", "2026-12-22 10:00:30", {{"message", kRecords}}, {"message"}, 75, 27},
        FailureCase{"ReadOnlyNote",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}, {"hello.bb", "old note\r\n"}},
                    {"hello.bb"},
                    75,
                    145},
        FailureCase{"NoteNotMadeInDirectoryThatMayNotBeWritten",
                    "2026-12-22 10:00:30",
                    {{"message", kRecords}},
                    {"."},
                    75,
                    145},
        // A full disk keeps the earlier note.
        FailureCase{"FullDiskAtNight",
                    "2026-12-22 01:30:00",
                    {{"message", kRecords}, {"hello.bb", "old note\r\n"}},
                    {},
                    61,
                    244,
                    true},
        FailureCase{"FullDiskByDay", "2026-12-22 12:00:00", {{"message", kRecords}}, {}, 61, 386, true},
        // A part of the path that is not a directory: path not found.
        FailureCase{"MessagePathThroughAFile",
                    "2026-12-22 10:00:30",
                    {{"plain", "x"}, {"message", "->plain/message"}},
                    {},
                    76,
                    27},
        // A directory on the way that is missing, behind a symbolic link: wine
        // answers "file not found" (2) for every missing link target, where the
        // Linux host finds "path not found" (76); creating the file in its place
        // fails the same way.
        FailureCase{"MessagePathThroughAMissingDirectory",
                    "2026-12-22 10:00:30",
                    {{"message", "->missing/message"}},
                    {},
                    53,
                    27}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return std::string(test.param.name); });

// With no console at all (all three standard handles redirected, as for a
// program started detached) the message comes on standard error.
TEST(WindowsConsole, WithoutConsoleTheMessageGoesToStandardError) {
  const fs::path directory = WineSuite::NewDirectory(true);
  e2e::MakeFiles(directory, {{"message", kRecords}, {"hello.bb", "old note\r\n"}});
  ASSERT_EQ(chmod((directory / "hello.bb").c_str(), 0444), 0);
  WindowsRun run;
  run.clock = "2026-12-22 10:00:30";
  run.unprivileged = true;
  const RunResult result = WineSuite::RunWindows(directory, run);
  EXPECT_EQ(result.exitCode, 75);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "\nError 75  at pgm-ctr: 145 \n");
}

TEST(WindowsConsole, NormalRunShowsNothing) {
  const fs::path directory = WineSuite::NewDirectory(false);
  e2e::MakeFiles(directory, {{"message", kRecords}});
  WindowsRun run;
  run.clock = "2026-12-22 10:00:30";
  run.console = Console::OnStandardOutput;
  const RunResult result = WineSuite::RunWindows(directory, run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(wine::ShownLines(result.screen), std::vector<std::string>{});
  EXPECT_EQ(result.err, "");
}

// Ctrl+C reaches the keyboard handler as the break request while the program
// holds the keyboard vector, and ends the process as Windows ends it once the
// vector is back.
TEST(WindowsBreak, AbsorbedWhileTheKeyboardVectorIsHeld) {
  const fs::path directory = WineSuite::NewDirectory(false);
  WindowsRun run;
  run.clock = "2026-12-22 10:00:30";
  run.console = Console::OnStandardOutput;
  run.program = wine::Windows::BreakProbe;
  const RunResult result = WineSuite::RunWindows(directory, run);
  EXPECT_EQ(result.err, "absorbed\n");
  EXPECT_NE(result.exitCode, 3) << "Ctrl+C after the vectors went back did not end the process";
}

// The DLLs that a program imports, from the import table.
std::set<std::string> ImportedDlls(const fs::path& program) {
  const std::string command = "x86_64-w64-mingw32-objdump -p '" + program.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"(objdump did not start)"};
  std::set<std::string> names;
  char line[1024];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    const size_t at = text.find("DLL Name: ");
    if (at != std::string::npos) names.insert(text.substr(at + 10, text.find_last_not_of("\r\n") - at - 9));
  }
  if (pclose(pipe) != 0) names.insert("(objdump failed)");
  return names;
}

TEST(WindowsImage, ImportsKernel32Only) {
  EXPECT_EQ(ImportedDlls(WineSuite::Originals().helloExe), std::set<std::string>{"KERNEL32.dll"});
}

TEST(WindowsImage, FitsIn32Kilobytes) { EXPECT_LE(fs::file_size(WineSuite::Originals().helloExe), 32768u); }

TEST(WindowsImage, ToolImportsOnlyWhatWindowsShips) {
  EXPECT_EQ(ImportedDlls(WineSuite::Originals().messageTool), (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
}

// The first bytes of an image, as far as its headers reach, and the little-endian
// words in them.
struct ImageHeaders {
  unsigned char bytes[4096] = {};
  size_t length = 0;

  explicit ImageHeaders(const fs::path& image) {
    if (FILE* file = fopen(image.c_str(), "rb")) {
      length = fread(bytes, 1, sizeof bytes, file);
      fclose(file);
    }
  }
  uint32_t Word(size_t at, size_t width) const {
    uint32_t value = 0;
    for (size_t index = 0; index < width && at + index < length; ++index) {
      value |= uint32_t{bytes[at + index]} << (8 * index);
    }
    return value;
  }
  // Where the PE header ("PE\0\0") begins, or 0 when there is none.
  size_t PeHeader() const {
    if (length < 0x40) return 0;
    const size_t at = Word(0x3C, 4);
    return at + 24 + 72 <= length && Word(at, 4) == 0x00004550u ? at : 0;
  }
};

// The same sources give the same bytes: neither image's header carries a time
// of linking (its TimeDateStamp, 8 bytes into the PE header, is 0).
TEST(WindowsImage, CarriesNoTimeOfLinking) {
  for (const fs::path& image : {WineSuite::Originals().helloExe, WineSuite::Originals().messageTool}) {
    const ImageHeaders headers(image);
    const size_t header = headers.PeHeader();
    ASSERT_NE(header, 0u) << image;
    EXPECT_EQ(headers.Word(header + 8, 4), 0u) << image;
  }
}

// hello.exe may be loaded at any address: the image asks for a dynamic base
// (DllCharacteristics, 70 bytes into the optional header, bit 0x40) and its
// relocations are not marked as stripped (Characteristics, 22 bytes into the PE
// header, bit 1), whether or not it holds an address that needs a fixup.
TEST(WindowsImage, LoadsAtAnyAddress) {
  for (const fs::path& image : {WineSuite::Originals().helloExe, WineSuite::Originals().breakProbe}) {
    const ImageHeaders headers(image);
    const size_t header = headers.PeHeader();
    ASSERT_NE(header, 0u) << image;
    EXPECT_EQ(headers.Word(header + 22, 2) & 0x0001u, 0u) << image << ": relocations stripped";
    EXPECT_NE(headers.Word(header + 24 + 70, 2) & 0x0040u, 0u) << image << ": no dynamic base";
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 6) {
    fprintf(stderr,
            "usage: %s [gtest options] HELLO.EXE BREAK_PROBE.EXE LINUX-HELLO HELLO-MESSAGE.EXE FILE_HOLDER.EXE\n",
            argv[0]);
    return 2;
  }
  wine::Programs programs;
  programs.helloExe = fs::absolute(argv[1]);
  programs.breakProbe = fs::absolute(argv[2]);
  programs.linuxHello = fs::absolute(argv[3]);
  programs.messageTool = fs::absolute(argv[4]);
  programs.fileHolder = fs::absolute(argv[5]);
  programs.faultLibrary = HELLO_FAULT_LIBRARY;
  for (const fs::path& path : {programs.helloExe, programs.breakProbe, programs.linuxHello, programs.messageTool,
                               programs.fileHolder, programs.faultLibrary}) {
    if (!fs::is_regular_file(path)) {
      fprintf(stderr, "%s not found\n", path.c_str());
      return 2;
    }
  }
  ::testing::AddGlobalTestEnvironment(new wine::WineSuite(programs));
  return RUN_ALL_TESTS();
}
