// The slots of the files a backend is making whole. No system call here.
#include "platform/common/replacement_slots.h"

namespace platform {

ReplacementSlot* ReplacementSlots::Free() {
  for (ReplacementSlot& slot : slots_) {
    if (!slot.file.active()) {
      slot.written = false;
      slot.discard = false;
      return &slot;
    }
  }
  return nullptr;
}

ReplacementSlot* ReplacementSlots::Find(SystemHandle handle) {
  for (ReplacementSlot& slot : slots_) {
    if (slot.file.active() && slot.file.handle() == handle) return &slot;
  }
  return nullptr;
}

void ReplacementSlots::DiscardAll() {
  for (ReplacementSlot& slot : slots_) slot.discard = true;
}

SystemOutcome ReplacementSlots::Close(ReplacementSlot& slot) {
  if (!slot.discard) return slot.file.Keep();
  slot.file.Discard();
  return SystemOutcome{};
}

}  // namespace platform
