// The fault sweeps' runs: the built program started in a folder made afresh
// from a table of its holdings, with the fault library preloaded (which fixes
// its clock in the evening and fails or signals the call a run asks for), by
// the suites' shared runner of tests/support (so that a run that hangs is ended, and under
// an emulator the library reaches the program), then the folder read back.
// The runs have no controlling terminal, so a message comes on standard
// error.
#pragma once

#include <stddef.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/faults/fault_oracle.h"

namespace faults {

// A folder's holdings by relative path: a file's bytes, "->target" for a
// symbolic link, "/" for a directory.
using Holdings = std::map<std::string, std::string>;

extern const char* const kNote;
extern const char* const kEveningGreeting;
extern const std::vector<std::string> kThreeRecords;  // "A" x 80, "B" x 80, "C" x 80
extern const std::string kRecords;                    // the three, as one message file
extern const std::vector<std::string> kZeroRecord;    // the record of an empty message file

struct Folder {
  const char* name;
  Holdings before;
  std::vector<std::string> records;  // the records a note may hold
  std::set<std::string> uncalled;    // the functions that a run in it never calls
  unsigned long folderFlush = 0;     // the open of a folder that flushes a new note's (0: none)
};
extern const std::vector<Folder> kFolders;

// Which close is the note's, and where the folder's other calls fall.
NoteCalls NoteCallsOf(const Folder& folder);

struct Fault {
  std::string function;
  unsigned long call = 0;
  int errnoValue = 0;
  // For read and write: the call, and every later one on its descriptor, moves
  // at most this many bytes instead of failing (errno is set all the same).
  std::optional<size_t> answerBytes;
};
std::string Describe(const Fault& fault);

struct Outcome {
  int exitCode = -1;  // -1 when the program did not exit by itself
  int signal = 0;
  bool hung = false;  // still running at its deadline, and killed
  std::string out;
  std::string err;
  Holdings after;
  bool faultGiven = false;
};

// A folder of the test's own, removed at its end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // A run in a folder made afresh from `before`; `settings` are NAME=value for
  // the environment, `closed` standard descriptors closed when the program
  // starts.
  Outcome Run(const Holdings& before, const std::optional<Fault>& fault, const std::vector<std::string>& settings = {},
              const std::vector<int>& closed = {}) const;
  // A run in the folder as the last run left it.
  Outcome RunAgain(const std::optional<Fault>& fault, const std::vector<std::string>& settings = {},
                   const std::vector<int>& closed = {}) const;

 private:
  std::filesystem::path root_;
};

// Whether the runs go through an emulator (a cross build's qemu-user), where
// each costs some twenty times its native time. There the sweeps are
// reduced, so that the cross suites stay within CI's time: one errno per
// function (the errno table is the same code on every architecture; what an
// architecture changes is how each call is reached and answered), and two
// signals, one that is held and SIGKILL, which cannot be.
bool Emulated();
std::vector<int> ErrnosToSweep(const FunctionRow& function);
std::vector<int> SignalsToSend();

// The note among the holdings, if any.
std::optional<std::string> NoteIn(const Holdings& holdings);
// Whether `note` is a whole note of one of `records`, with any greeting.
bool IsCompleteNote(const std::string& note, const std::vector<std::string>& records);

}  // namespace faults
