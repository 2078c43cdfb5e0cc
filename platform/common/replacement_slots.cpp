// The slots of the files a backend is making whole. No system call here.
#include "platform/common/replacement_slots.h"

namespace platform {

ReplacementSlot* ReplacementSlots::Free() {
  for (int index = 0; index < kSlots; ++index) {
    ReplacementSlot& slot = slots_[index];
    // The index test comes first, so a slot never handed out is taken without reading its memory.
    if (index < used_ && slot.file.active()) continue;
    if (index == used_) ++used_;
    slot.written = false;
    slot.discard = false;
    return &slot;
  }
  return nullptr;
}

ReplacementSlot* ReplacementSlots::Find(SystemHandle handle) {
  for (int index = 0; index < used_; ++index) {
    ReplacementSlot& slot = slots_[index];
    // An idle slot's handle means nothing and may equal a live one, so active() is asked first.
    if (slot.file.active() && slot.file.handle() == handle) return &slot;
  }
  return nullptr;
}

void ReplacementSlots::DiscardAll() {
  // Only marks the slots: Close does the discarding, and Free clears the mark on reuse.
  for (int index = 0; index < used_; ++index) slots_[index].discard = true;
}

SystemOutcome ReplacementSlots::Close(ReplacementSlot& slot) {
  if (!slot.discard) return slot.file.Keep();
  slot.file.Discard();
  // Discard reports nothing, so this answers Done.
  return SystemOutcome{};
}

}  // namespace platform
