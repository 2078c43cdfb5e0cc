// What a run of the program with one failed system call must come to: the
// functions that the sweep fails and the errnos that each can give, the host's
// answer to each errno, the error number and the places it raises, and which
// failures leave the run as it was. Written from the rules (the errno table of
// platform/host/errno_answers.cpp, the system's translation tables), not from
// the program.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace faults {

// The functions, each with the errnos that it can give.
struct FunctionRow {
  const char* name;
  std::vector<int> errnos;
};
extern const std::vector<FunctionRow> kFunctions;

// The error number that a failure of `function` with `errnoValue` raises.
int ErrorNumber(const std::string& function, int errnoValue);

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
// open of a folder flushes the folder of a new note (0: none, the note is not
// new).
struct NoteCalls {
  unsigned long noteClose = 0;
  bool noteIsFile = false;
  unsigned long folderFlush = 0;
};

Effect EffectOf(const std::string& function, int errnoValue, unsigned long call, const NoteCalls& note);

// The places of the main sequence at which each function's failure is raised.
constexpr int kOpenMessage = 27, kFileLength = 61, kReadRecord = 118, kCreateNote = 145, kCloseNote = 491;
constexpr int kNoteWrites[] = {457, 459, 472, 474, 487, 489};
extern const std::map<std::string, std::set<int>> kPlaces;

constexpr int kDiskFull = 61;
constexpr int kPathNotFound = 76;
constexpr int kFileNotFound = 53;
constexpr int kDeviceFault = 57;

}  // namespace faults
