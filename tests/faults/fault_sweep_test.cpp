// The built program with faults given to its real system calls: for each C
// library function that the host backend calls, each errno that function can
// give, and each call N of a run, one run in which the Nth call fails with that
// errno. Every run must end as the translation tables say (exit code, message
// and place), never crash or hang, and leave the folder as a run that failed
// there may leave it: the message file never changed, the note as it was (a
// failed run keeps the earlier note, or none) and no temporary file behind. An
// interrupted call is made again and leaves no trace.
//
// The faults come from a preloaded library of our own (fault_injection.cpp),
// which also fixes the clock, so that every run that succeeds writes the same
// note. The runs have no controlling terminal, so a message comes on standard
// error.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef HELLO_PROGRAM
#error "HELLO_PROGRAM must name the built program"
#endif
#ifndef HELLO_FAULT_LIBRARY
#error "HELLO_FAULT_LIBRARY must name the fault library"
#endif

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------ the tables
// The host's answer to each errno: a DOS error code, or a critical-error code
// (EIO is a read fault when reading, a write fault when writing, a general
// failure elsewhere). An errno not listed is DOS's code 0.
struct HostAnswer {
  bool critical = false;
  int code = 0;
};
const std::map<int, HostAnswer> kHostAnswers = {
    {EACCES, {false, 5}},        // access denied
    {EPERM, {false, 5}},         // access denied
    {EOVERFLOW, {false, 5}},     // access denied: too long for 32-bit positions
    {EISDIR, {false, 5}},        // access denied
    {ETXTBSY, {false, 5}},       // access denied
    {EEXIST, {false, 5}},        // access denied
    {ENOSPC, {false, 5}},        // access denied: no room for a directory entry
    {EDQUOT, {false, 5}},        // access denied: no room for a directory entry
    {ENOENT, {false, 2}},        // file not found
    {ENOTDIR, {false, 3}},       // path not found
    {ENAMETOOLONG, {false, 3}},  // path not found
    {ELOOP, {false, 3}},         // path not found
    {EMFILE, {false, 4}},        // too many open files
    {ENFILE, {false, 4}},        // too many open files
    {EBADF, {false, 6}},         // invalid handle
    {ENOMEM, {false, 8}},        // insufficient memory
    {EXDEV, {false, 17}},        // not the same device
    {EINVAL, {false, 1}},        // invalid function
    {EROFS, {true, 0}},          // critical: write-protected
    {ENXIO, {true, 2}},          // critical: drive not ready
    {ENODEV, {true, 2}},         // critical: drive not ready
};
constexpr int kCriticalReadFault = 11, kCriticalWriteFault = 10, kCriticalGeneralFailure = 12;

// DOS error code (0 to 18) and critical-error code (0 to 15) to error number.
constexpr int kDosNumbers[19] = {51, 51, 53, 76, 67, 75, 51, 51, 7, 51, 51, 51, 51, 51, 51, 53, 75, 74, 53};
constexpr int kCriticalNumbers[16] = {70, 57, 71, 51, 72, 51, 72, 72, 72, 27, 72, 72, 57, 51, 51, 51};

constexpr int kDiskFull = 61;
constexpr int kPathNotFound = 76;
constexpr int kFileNotFound = 53;
constexpr int kDeviceFault = 57;

// The functions, each with the errnos that it can give. ENOENT from open is how
// a missing file shows, and the folders below have those for real.
struct FunctionRow {
  const char* name;
  std::vector<int> errnos;
};
const FunctionRow kFunctions[] = {
    {"open", {EACCES, EDQUOT, EEXIST, EFAULT, EFBIG, EINTR, EINVAL, EIO, EISDIR, ELOOP, EMFILE, ENAMETOOLONG, ENFILE,
              ENODEV, ENOMEM, ENOSPC, ENOTDIR, ENXIO, EOVERFLOW, EPERM, EROFS, ETXTBSY}},
    {"read", {EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR}},
    {"write", {EAGAIN, EBADF, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM, EPIPE}},
    {"lseek", {EBADF, EINVAL, ENXIO, EOVERFLOW, ESPIPE}},
    {"close", {EBADF, EDQUOT, EINTR, EIO, ENOSPC}},
    {"opendir", {EACCES, EBADF, EIO, EMFILE, ENFILE, ENOENT, ENOMEM, ENOTDIR}},
    {"readdir", {EBADF, EINTR, EINVAL, EIO, ENOENT, ENOTDIR}},
    {"closedir", {EBADF, EINTR, EIO}},
    {"readlink", {EACCES, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR}},
    {"access", {EACCES, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR}},
    {"clock_gettime", {EFAULT, EINVAL}},
    {"localtime_r", {EOVERFLOW}},
    {"sigaction", {EFAULT, EINVAL}},
    {"rename", {EACCES, EBUSY, EIO, EISDIR, ENOSPC, EPERM, EROFS, EXDEV}},
};

// The error number that a failure of `function` with `errnoValue` raises.
int ErrorNumber(const std::string& function, int errnoValue) {
  // A write that the disk cannot take is a short write: disk full.
  if (function == "write" && (errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG)) return kDiskFull;
  // A directory that is gone cannot be listed: its path is not found.
  if ((function == "opendir" || function == "readdir") && errnoValue == ENOENT) return kPathNotFound;
  // A link whose target's folder cannot be looked at leads nowhere.
  if (function == "access") return kPathNotFound;
  // A clock that cannot be read is a fault of its device.
  if (function == "clock_gettime" || function == "localtime_r") return kDeviceFault;
  if (errnoValue == EIO) {
    const int code = function == "read" ? kCriticalReadFault : function == "write" ? kCriticalWriteFault
                                                                                    : kCriticalGeneralFailure;
    return kCriticalNumbers[code];
  }
  const auto answer = kHostAnswers.find(errnoValue);
  if (answer == kHostAnswers.end()) return kDosNumbers[0];
  return answer->second.critical ? kCriticalNumbers[answer->second.code] : kDosNumbers[answer->second.code];
}

// What a run with one fault must come to.
enum class Effect {
  Unchanged,  // exactly what the run without a fault gives
  SomeNote,   // a complete note, perhaps with another greeting or record
  Fails,      // the fatal error of ErrorNumber at one of the function's places
  // Either the run without a fault or Fails: an open of the note's name that
  // finds a link or a pipe (the move replaces either), a temporary name taken
  // already (the next is made) or a folder that takes no temporary file (the
  // note is written in place) leave the run as it was; the same errno from the
  // other opens fails. The note may then take the name in another case (the
  // open of that name seemed to find a link). A missing message file that
  // turns up while it is made exclusively but cannot be opened is not found,
  // and a note that is a link is never written in place (path not found).
  UnchangedOrFails,
};

// Where a folder's calls fall: the close that is the note's, whether the note
// stands as a file (a move that is refused rewrites it in place), and which
// open of a folder flushes the folder of a new note (0: none).
struct NoteCalls {
  unsigned long noteClose = 0;
  bool noteIsFile = false;
  unsigned long folderFlush = 0;
};

Effect EffectOf(const std::string& function, int errnoValue, unsigned long call, const NoteCalls& note) {
  if (errnoValue == EINTR) return Effect::Unchanged;  // made again
  // The flush of a new note's folder comes after the move: the note is in
  // place whatever it meets.
  if (function == "opendir" && call == note.folderFlush) return Effect::Unchanged;
  // A move that is refused rewrites an earlier note in place.
  if (function == "rename" && note.noteIsFile && (errnoValue == EACCES || errnoValue == EPERM)) {
    return Effect::Unchanged;
  }
  // readlink only tells "file not found" from "path not found", and the links
  // below lead to folders that exist; a listing that cannot be closed is over;
  // the break keys are only caught during the run.
  if (function == "readlink" || function == "closedir" || function == "sigaction") return Effect::Unchanged;
  // The message file is never written, and a look at the note's name writes
  // nothing: their closes are not reported; the note's, the last, is.
  if (function == "close" && call != note.noteClose) return Effect::Unchanged;
  // A file pointer that a pipe lacks (position 0), and a pipe with nothing to
  // read, which reads as the end of the file.
  if (function == "lseek" && errnoValue == ESPIPE) return Effect::SomeNote;
  if (function == "read" && errnoValue == EAGAIN) return Effect::SomeNote;
  if (function == "open" && (errnoValue == ELOOP || errnoValue == ENXIO || errnoValue == EEXIST ||
                             errnoValue == EACCES || errnoValue == EPERM)) {
    return Effect::UnchangedOrFails;
  }
  return Effect::Fails;
}

// The places of the main sequence at which each function is called. The clock
// is fixed in the evening, so the greeting is the evening line.
constexpr int kOpenMessage = 27, kFileLength = 61, kReadRecord = 118, kCreateNote = 145, kCloseNote = 491;
const std::map<std::string, std::set<int>> kPlaces = {
    {"open", {kOpenMessage, kCreateNote}},
    {"opendir", {kOpenMessage, kCreateNote}},
    {"readdir", {kOpenMessage, kCreateNote}},
    {"access", {kOpenMessage, kCreateNote}},
    {"lseek", {kOpenMessage, kFileLength, kReadRecord, kCreateNote}},
    {"read", {kReadRecord}},
    {"write", {457, 459, 472, 474, 487, 489}},
    {"close", {kCloseNote}},
    {"rename", {kCloseNote}},
    {"clock_gettime", {148, 156}},
    {"localtime_r", {148}},
};

constexpr const char* kGreetings[] = {"GOOD NIGHT ! :", "GOOD MORNING ! :", "GOOD DAY ! :", "GOOD EVENING ! :"};
constexpr long long kEvening = 1797957930;  // 2026-12-22 16:45:30 UTC
constexpr const char* kEveningGreeting = "GOOD EVENING ! :";

// ------------------------------------------------------------ folders
// A folder's holdings by relative path: a file's bytes, "->target" for a
// symbolic link, "/" for a directory.
using Holdings = std::map<std::string, std::string>;

const std::vector<std::string> kThreeRecords = {std::string(80, 'A'), std::string(80, 'B'), std::string(80, 'C')};
const std::string kRecords = kThreeRecords[0] + kThreeRecords[1] + kThreeRecords[2];
const std::vector<std::string> kZeroRecord = {std::string(80, '\0')};
const char* const kNote = "hello.bb";

struct Folder {
  const char* name;
  Holdings before;
  std::vector<std::string> records;  // the records a note may hold
  std::set<std::string> uncalled;    // the functions that a run in it never calls
  unsigned long folderFlush = 0;     // the open of a folder that flushes a new note's (0: none)
};

const Folder kFolders[] = {
    // The note is new: its name is looked for by a scan (the first open of a
    // folder), and its folder flushed after the move (the second).
    {"Records", {{"message", kRecords}}, kThreeRecords, {"readlink", "access"}, 2},
    // Found by a scan of the folder; the old note is replaced.
    {"MixedCaseNameAndOldNote",
     {{"Message", kRecords}, {kNote, "an old note\r\n"}},
     kThreeRecords,
     {"readlink", "access"}},
    // Both files are created: the message file's name is scanned for at its
    // open and at its create, the note's at its own, then the note's folder
    // is flushed.
    {"Empty", {}, kZeroRecord, {"access"}, 4},
    // The note is a link to a file elsewhere: the link is replaced, the file
    // it leads to stays as it was.
    {"LinkedNote", {{"message", kRecords}, {kNote, "->box/note"}, {"box", "/"}, {"box/note", "kept\r\n"}},
     kThreeRecords, {"readlink", "access", "opendir", "readdir", "closedir"}},
};

// Which close is the note's: the last, after the message file's and, when the
// note exists as a file, the close of the look at its name.
NoteCalls NoteCallsOf(const Folder& folder) {
  const auto note = folder.before.find(kNote);
  const bool noteIsFile = note != folder.before.end() && note->second.rfind("->", 0) != 0;
  return NoteCalls{noteIsFile ? 3ul : 2ul, noteIsFile, folder.folderFlush};
}

std::string ReadBytes(const fs::path& path) {
  std::string bytes;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) throw std::runtime_error("cannot read " + path.string());
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  close(file);
  return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot write " + path.string());
  }
  close(file);
}

Holdings HoldingsOf(const fs::path& root) {
  Holdings holdings;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      holdings[name] = "->" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      holdings[name] = "/";
    } else {
      holdings[name] = ReadBytes(entry.path());
    }
  }
  return holdings;
}

void Make(const fs::path& root, const Holdings& holdings) {
  fs::remove_all(root);
  fs::create_directories(root);
  for (const auto& [name, contents] : holdings) {
    if (contents == "/") fs::create_directories(root / name);
  }
  for (const auto& [name, contents] : holdings) {
    if (contents.rfind("->", 0) == 0) {
      fs::create_symlink(contents.substr(2), root / name);
    } else if (contents != "/") {
      WriteBytes(root / name, contents);
    }
  }
}

// ------------------------------------------------------------ runs
struct Fault {
  std::string function;
  unsigned long call = 0;
  int errnoValue = 0;
  // For read and write: the call, and every later one on its descriptor, moves
  // at most this many bytes instead of failing (errno is set all the same).
  std::optional<size_t> answerBytes;
};

struct Outcome {
  int exitCode = -1;  // -1 when the program did not exit by itself
  int signal = 0;
  std::string out;
  std::string err;
  Holdings after;
  bool faultGiven = false;
};

constexpr unsigned kSecondsPerRun = 10;  // a run still going then has hung

class Scratch {
 public:
  Scratch() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/hello-faults-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // A run in a folder made afresh from `before`; `closed`: standard descriptors
  // closed when the program starts.
  Outcome Run(const Holdings& before, const std::optional<Fault>& fault,
              const std::vector<std::string>& settings = {}, const std::vector<int>& closed = {}) const {
    Make(root_ / "folder", before);
    return RunAgain(fault, settings, closed);
  }

  // A run in the folder as the last run left it.
  Outcome RunAgain(const std::optional<Fault>& fault, const std::vector<std::string>& settings = {},
                   const std::vector<int>& closed = {}) const {
    const fs::path folder = root_ / "folder";
    const fs::path mark = root_ / "mark", out = root_ / "out", err = root_ / "err";
    fs::remove(mark);

    std::vector<std::string> environment = {
        "TZ=UTC",
        "LD_PRELOAD=" + std::string(HELLO_FAULT_LIBRARY),
        "FAULT_CLOCK=" + std::to_string(kEvening),
        "FAULT_MARK=" + mark.string(),
        "ASAN_OPTIONS=verify_asan_link_order=0",
    };
    if (fault) {
      environment.push_back("FAULT_FUNCTION=" + fault->function);
      environment.push_back("FAULT_CALL=" + std::to_string(fault->call));
      environment.push_back("FAULT_ERRNO=" + std::to_string(fault->errnoValue));
      if (fault->answerBytes) environment.push_back("FAULT_ANSWER=" + std::to_string(*fault->answerBytes));
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> pointers;
    for (std::string& entry : environment) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    std::string program = HELLO_PROGRAM, argument0 = "hello";
    char* arguments[] = {argument0.data(), nullptr};

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      setsid();  // no controlling terminal: the message comes on standard error
      const int nothing = open("/dev/null", O_RDONLY);
      const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (nothing < 0 || outFile < 0 || errFile < 0 || dup2(nothing, STDIN_FILENO) < 0 ||
          dup2(outFile, STDOUT_FILENO) < 0 || dup2(errFile, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) {
        _exit(126);
      }
      for (const int descriptor : closed) close(descriptor);
      alarm(kSecondsPerRun);
      execve(program.c_str(), arguments, pointers.data());
      _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    Outcome outcome;
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.out = ReadBytes(out);
    outcome.err = ReadBytes(err);
    outcome.after = HoldingsOf(folder);
    outcome.faultGiven = fs::exists(mark);
    return outcome;
  }

 private:
  fs::path root_;
};

std::string Describe(const Fault& fault) {
  return fault.function + " call " + std::to_string(fault.call) + " errno " + std::to_string(fault.errnoValue) + " (" +
         strerrorname_np(fault.errnoValue) + ")";
}

std::optional<std::string> NoteIn(const Holdings& holdings) {
  const auto note = holdings.find(kNote);
  if (note == holdings.end()) return std::nullopt;
  return note->second;
}

bool IsCompleteNote(const std::string& note, const std::vector<std::string>& records) {
  for (const char* greeting : kGreetings) {
    for (const std::string& record : records) {
      if (note == std::string(greeting) + "\r\n" + record + "\r\n \r\n") return true;
    }
  }
  return false;
}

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
  ASSERT_EQ(run.signal, 0) << what << ": ended by signal " << run.signal << (run.signal == SIGALRM ? " (hung)" : "");
  EXPECT_EQ(run.out, "") << what;
  Effect effect = EffectOf(fault.function, fault.errnoValue, fault.call, NoteCallsOf(folder));
  const bool anyCase = effect == Effect::UnchangedOrFails;
  if (effect == Effect::UnchangedOrFails) effect = run.exitCode == 0 ? Effect::Unchanged : Effect::Fails;
  switch (effect) {
    case Effect::UnchangedOrFails:
    case Effect::Unchanged:
      EXPECT_EQ(run.exitCode, normal.exitCode) << what;
      EXPECT_EQ(run.err, normal.err) << what;
      EXPECT_EQ(anyCase ? NamesInLowerCase(run.after) : run.after, anyCase ? NamesInLowerCase(normal.after) : normal.after)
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

// ------------------------------------------------------------ the sweep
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
  for (int errnoValue : function.errnos) {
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

// ------------------------------------------------------------ the crash sweep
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
  for (const char* function : {"open", "read", "lseek", "write", "close", "rename"}) {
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
    // Every signal whose default ends the process is held while the note is
    // made: the usual ones, and those a user or a profiler sends.
    for (const int signal : {SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,
                             SIGRTMIN + 2, SIGKILL}) {
      crashes.push_back(CrashCase{&folder, signal});
    }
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
// ------------------------------------------------------------ short counts
// Reads and writes that move fewer bytes than asked, from one call on, on that
// call's file. The reader goes on while bytes come and takes an answer of 0 as
// the end of the file (the rest of the record is zero bytes). The writers go on
// with the rest while bytes move, never writing a byte twice or past the end,
// and stop at an answer of 0 whatever errno holds: the note's writer with the
// disk-full error at the line's place, the terminal's writer at once (a run
// that cannot show its message still ends).
struct ShortCountCase {
  const char* name;
  Holdings before;
  const char* function;  // "read" or "write"
  unsigned long call;    // the program's call from which the answers are short
  size_t bytes;          // what each of those calls moves at most
  int exitCode;
  int place;  // the place of the fatal error, 0 for none
  bool messageShown;
  bool zeroRecord;  // the note holds a record of zero bytes
};

void PrintTo(const ShortCountCase& example, std::ostream* out) { *out << example.name; }

const Holdings kMessageFolder = {{"message", "/"}};  // a directory: error 75 at the message file's open
const Holdings kRecordsFolder = {{"message", kRecords}};
const ShortCountCase kShortCountCases[] = {
    {"MessageGivingSevenBytesAtATime", kRecordsFolder, "read", 1, 7, 0, 0, false, false},
    {"MessageGivingNothing", kRecordsFolder, "read", 1, 0, 0, 0, false, true},
    {"TerminalTakingThreeBytesAtATime", kMessageFolder, "write", 1, 3, 75, kOpenMessage, true, false},
    {"TerminalTakingNothing", kMessageFolder, "write", 1, 0, 75, kOpenMessage, false, false},
    {"NoteTakingFiveBytesAtATime", kRecordsFolder, "write", 1, 5, 0, 0, false, false},
    {"NoteTakingNothingFromTheFirstLine", kRecordsFolder, "write", 1, 0, kDiskFull, 457, true, false},
    {"NoteTakingNothingFromTheRecord", kRecordsFolder, "write", 3, 0, kDiskFull, 472, true, false},
    {"NoteTakingNothingFromTheLastLineEnd", kRecordsFolder, "write", 6, 0, kDiskFull, 489, true, false},
};

class ShortCounts : public ::testing::TestWithParam<ShortCountCase> {};

TEST_P(ShortCounts, GoOnWhileBytesMoveAndStopAtNothing) {
  const ShortCountCase& example = GetParam();
  Scratch scratch;
  const Outcome normal = scratch.Run(kRecordsFolder, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  const std::string normalNote = NoteIn(normal.after).value_or("");
  ASSERT_TRUE(IsCompleteNote(normalNote, kThreeRecords)) << normalNote;

  // errno holds EIO from the chosen call on: a stale value, not the answer.
  const Outcome run = scratch.Run(example.before, Fault{example.function, example.call, EIO, example.bytes});
  ASSERT_EQ(run.signal, 0) << (run.signal == SIGALRM ? "hung" : "ended by a signal");
  ASSERT_TRUE(run.faultGiven);
  EXPECT_EQ(run.exitCode, example.exitCode);
  const std::string message =
      "\nError " + std::to_string(example.exitCode) + "  at pgm-ctr: " + std::to_string(example.place) + " \n";
  EXPECT_EQ(run.err, example.messageShown ? message : "");
  EXPECT_EQ(run.out, "");
  if (example.before.at("message") == "/") return;
  EXPECT_EQ(run.after.at("message"), kRecords);
  if (example.zeroRecord) {
    EXPECT_EQ(NoteIn(run.after), std::string(kEveningGreeting) + "\r\n" + std::string(80, '\0') + "\r\n \r\n");
    return;
  }
  // A run that ends well leaves the whole note; one that fails, none (there was
  // none before it).
  if (example.place == 0) {
    EXPECT_EQ(NoteIn(run.after), normalNote);
  } else {
    EXPECT_EQ(NoteIn(run.after), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(ReadsAndWrites, ShortCounts, ::testing::ValuesIn(kShortCountCases),
                         [](const ::testing::TestParamInfo<ShortCountCase>& test) { return std::string(test.param.name); });

// ------------------------------------------------------------ closed descriptors
// Standard descriptors closed when the program starts (the preloaded library
// holds none, unlike libfaketime): the message file gets descriptor 0, which is
// a handle like any other, and with 0, 1 and 2 closed the note gets one of them
// too. The run is the run with all three open.
struct ClosedCase {
  const char* name;
  Holdings before;
  std::vector<int> closed;
};

void PrintTo(const ClosedCase& example, std::ostream* out) { *out << example.name; }

class DescriptorsClosed : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(DescriptorsClosed, ChangeNothingInTheRun) {
  const ClosedCase& example = GetParam();
  Scratch scratch;
  const Outcome normal = scratch.Run(example.before, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  ASSERT_TRUE(NoteIn(normal.after));
  ASSERT_TRUE(IsCompleteNote(*NoteIn(normal.after), example.before.empty() ? kZeroRecord : kThreeRecords));
  const Outcome run = scratch.Run(example.before, std::nullopt, {}, example.closed);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.after, normal.after);
}

INSTANTIATE_TEST_SUITE_P(
    AtStart, DescriptorsClosed,
    ::testing::Values(ClosedCase{"StandardInput", {{"message", kRecords}}, {0}},
                      ClosedCase{"AllThreeStandard", {{"message", kRecords}}, {0, 1, 2}},
                      ClosedCase{"AllThreeStandardWithoutMessageFile", {}, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedCase>& test) { return std::string(test.param.name); });

}  // namespace
