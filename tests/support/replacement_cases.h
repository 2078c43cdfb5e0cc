// The rules by which both programs replace a file whole, as one table of
// cases that every program's tests run against: hello's note and the output of
// `hello-message make -o`, on Linux (tests/e2e, tests/message_tool) and under
// wine (tests/windows). Each case says what stands at the name before a run,
// in what folder, owned by whom, and what the run must leave there.
//
// When the suite runs as root, the programs run as the unprivileged user and
// the cases set every owner themselves; a case that needs another owner, or
// root as the runner, is skipped when the suite runs as anyone else.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/note_cases.h"

namespace replacement {

// What stands at the name before the run.
enum class Standing { Missing, File, Directory, FifoWithReader, FifoWithoutReader, NullDevice };
// The folder of the run: the runner's own, one it may not write, a sticky one
// that anyone may write (root's), a group's shared one (set-group, 2775).
enum class Folder { Own, NotWritable, Sticky, SharedGroup };
// Who owns the earlier file: the user who runs the program, or another.
enum class Owner { Runner, Other };
// What the run leaves: a new file in the name's place, the earlier file
// rewritten where it stands (the same file, its owner and mode kept), the
// earlier one as it was (the run fails), or the device written through.
enum class Expect { Replaced, InPlace, Refused, Written };

struct Case {
  const char* name;
  Standing standing = Standing::Missing;
  mode_t mode = 0644;  // of the earlier file
  Owner owner = Owner::Runner;
  Folder folder = Folder::Own;
  bool attributes = false;  // extended attributes on the earlier file (one of them its access control list)
  bool hidden = false;      // the earlier file marked hidden, as Windows keeps it (wine: user.DOSATTRIB)
  bool runByRoot = false;   // root runs the program
  int leftovers = 0;        // temporary files of killed runs planted beside the name first
  Expect expect = Expect::Replaced;
  bool onWindows = false;  // the case means the same under wine
};

inline void PrintTo(const Case& example, std::ostream* out) { *out << example.name; }

extern const std::vector<Case> kCases;

// A program under test, as the table runs it.
struct Program {
  std::string target;    // the name it writes in its folder
  std::string newBytes;  // what it writes there
  // Puts its inputs into `folder`, then runs it there (as root when `asRoot`,
  // otherwise as the unprivileged user where the suite is root) and answers
  // its exit code (-1 when it did not exit by itself).
  std::function<void(const std::filesystem::path& folder)> prepare;
  std::function<int(const std::filesystem::path& folder, bool asRoot)> run;
  bool clearsLeftovers = false;  // a run removes the old temporary files of killed runs (Windows)
  // A file replaced keeps the earlier one's mode, owner and group (POSIX); on
  // Windows it keeps the attributes alone, and has the mode and owner of a file
  // that the run makes.
  bool keepsModeAndOwner = true;
  // The run fails on its input after it has written a part of the new file
  // (FailedToolOutput): whatever the case, what stands at the name stays as
  // it was, or missing, and a FIFO's reader gets nothing.
  bool failsPartWay = false;
  // What the leftovers of killed runs are named: the name's temporary prefix.
  std::string TemporaryPrefix() const { return "." + target + "."; }
};

// What the programs are given and write in the cases, the same for every
// build: each suite adds how its build runs (`run`) and what is left to it.
// hello writes its note on a message file of four records at kHelloMoment;
// hello-message writes `message` of two records, `make -o message lines.txt`.
inline constexpr e2e::Moment kHelloMoment{16, 45, 0, 0};
Program HelloNote();
Program ToolOutput();
// make -o message lines.txt where the last line of lines.txt, after records
// enough for a block of the new file, cannot become a record.
Program FailedToolOutput();

// Why the case cannot run here (another owner or root needed, a file system
// without extended attributes...), or "" when it can.
std::string Unavailable(const Case& example);

// The names in `folder` that begin with `prefix` (a program's temporary files).
std::set<std::string> NamesBeginning(const std::filesystem::path& folder, const std::string& prefix);

// Sets the case up in `folder` for `program`, runs it and checks what it left.
void RunCase(const Case& example, const Program& program, const std::filesystem::path& folder);

// The user the programs run as when the suite runs as root, and the other
// user who owns a file in some cases.
constexpr uid_t kRunnerWhenRoot = 65534;
constexpr uid_t kOtherUser = 65533;
constexpr gid_t kSharedGroup = 65534;

}  // namespace replacement
