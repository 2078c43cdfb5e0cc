// The files that a backend of hello is making whole (file_replacement.h), as
// DOS handles see them: at most two at once, each with whether the run has
// failed. No system call here.
#pragma once

#include "platform/common/file_replacement.h"

namespace platform {

// The flags come before the file, whose names fill the rest of the slot: a
// run touches the slot's first page only.
struct ReplacementSlot {
  bool written = false;  // a write was asked for: until then the file is empty, its pointer at 0
  bool discard = false;  // the run has failed: the file is given up at its close
  FileReplacement file;
};

class ReplacementSlots {
 public:
  // A slot that makes no file, or nullptr.
  ReplacementSlot* Free();
  // The slot whose file is `handle`, or nullptr.
  ReplacementSlot* Find(SystemHandle handle);
  // Every file being made is given up at its close (DiscardFilesBeingMade).
  void DiscardAll();
  // Ends the slot's file: kept, or discarded once the run has failed.
  SystemOutcome Close(ReplacementSlot& slot);

 private:
  static constexpr int kSlots = 2;
  // The slots handed out so far are the first `used_`: a run that makes one
  // file never looks at the second, nor touches its memory.
  int used_ = 0;
  ReplacementSlot slots_[kSlots];
};

}  // namespace platform
