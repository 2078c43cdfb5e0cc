// A file replaced whole: the one way that both programs write a file that may
// already exist (hello's note, and every file hello-message writes), on Linux
// and on Windows. DOS writes its note in place and has no part in this.
//
// The rules, decided here once:
// - The bytes go to a temporary file beside the target, `.NAME.` and eight
//   hexadecimal digits, made exclusively (a name that is taken, a leftover of a
//   run that was killed included, only makes the next try take another number),
//   private to the process until it is complete. The number differs from run
//   to run (the process and the clock), whatever the addresses.
// - Keep: the temporary file reaches the disk (flushed), is closed and is moved
//   over the target, so that a reader, a run beside this one or a power cut
//   finds the earlier file or the new one, never a part and never an empty
//   file. Where the target was missing, the folder reaches the disk too.
//   Discard: the temporary file is removed and the earlier file stays as it was.
//   The caller says which; nothing is inferred.
// - A file replaced keeps what was set on the earlier one: its mode, owner and
//   group, access control list and extended attributes on POSIX, its
//   attributes on Windows. Where the process cannot give the new file all of
//   that (the earlier file is another user's), the earlier file is rewritten in
//   place instead, and so it is where the folder may not be written or the move
//   is refused. A symbolic link at the name is replaced, never written through.
// - A character device or a FIFO is written where it stands, never replaced by a
//   plain file; a FIFO that nobody reads is refused at once, never waited for.
// - A folder, or a file that the process may not write, is refused as writing
//   it in place would be refused, and stays as it was.
// - While the temporary file exists, a signal that would end the process does
//   not leave it behind (platform/common/replacement_system.h says how each
//   program sees to that). On Windows the temporary file is marked hidden and
//   temporary, and a later run removes leftovers of runs that were killed.
//
// Nothing here allocates, throws or calls the system itself: the system's
// steps are those of replacement_system.h, one file of them for each system.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/common/replacement_system.h"

namespace platform {

class FileReplacement {
 public:
  constexpr FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The ways a file may be begun: any that the rules allow, or only under a
  // temporary name, for a caller that writes the file as it goes and must
  // leave the earlier one untouched when it fails part way. Where the file
  // would be written where it stands (rewritten in place, or a device or a
  // FIFO), TemporaryOnly answers WhereItStands with nothing changed, and the
  // caller may begin it again any way once all of it is known.
  enum class Ways : uint8_t { Any, TemporaryOnly };

  // Begins a new file for `target`, a name the system takes as it stands (kept
  // here, with the temporary name right after it). Done, with handle() the
  // file to write from its start; otherwise the failure, and nothing has
  // changed.
  SystemOutcome Begin(const char* target, Ways ways = Ways::Any) { return Begin(target, LookAt(target), ways); }
  // The same, where the caller has looked at the target already (LookAt).
  SystemOutcome Begin(const char* target, Found found, Ways ways = Ways::Any);

  // Whether a file is being made: from a Begin that answered Done to Keep or
  // Discard.
  bool active() const { return way_ != Way::None; }
  SystemHandle handle() const { return handle_; }

  // Ends with the new file in place. A failure removes the temporary file, so
  // the earlier file stays (a file rewritten in place cannot be taken back).
  SystemOutcome Keep();
  // Ends with the earlier file as it was: the temporary file removed.
  void Discard();

 private:
  enum class Way : uint8_t { None, Temporary, InPlace, Device };

  SystemOutcome MakeTemporary();
  SystemOutcome BeginInPlace(Ways ways);
  SystemOutcome MoveIntoPlace();
  void End();

  // All zero until Begin, so that a program's idle replacements take no room
  // in its file (the handles mean nothing while no file is being made). The
  // target's name and the temporary name share one buffer, the second right
  // after the first, so that a run with short names touches one page of it.
  Way way_ = Way::None;
  SystemHandle handle_ = 0;
  const char* target_ = nullptr;
  size_t targetLength_ = 0;
  size_t nameStart_ = 0;  // where the target's own name begins, after its folder
  char* temporary_ = nullptr;
  size_t temporaryRoom_ = 0;
  Found found_{Standing::Missing, 0, 0};
  char names_[2 * kReplacementNameBytes] = {};
};

}  // namespace platform
