// The sequence of a file replaced whole, in the system's steps
// (replacement_system.h). No system call here.
#include "platform/common/file_replacement.h"

#include <string.h>

namespace platform {
namespace {

// Tries of a temporary name: every try takes a number far from the last one,
// so names that were planted or left in a row never stop a run.
constexpr int kNameAttempts = 100;
// Tries of a move that another process holds up for a moment (Windows: a run
// beside this one replacing the same file, a reader that shares it).
constexpr int kMoveAttempts = 20;

constexpr SystemOutcome kDone{};

// The number of try `attempt`: the seed's bits spread over the whole word.
uint32_t NameNumber(uint32_t seed, int attempt) {
  uint32_t number = seed + static_cast<uint32_t>(attempt) * 0x9E3779B9u;
  number ^= number >> 16;
  number *= 0x7FEB352Du;
  number ^= number >> 15;
  number *= 0x846CA68Bu;
  number ^= number >> 16;
  return number;
}

// The temporary name beside the target (`length` bytes, its own name from
// `nameStart`) into `out` (`room` bytes): its folder, a dot, its own name and
// a dot (where `digits` points), then room for eight hexadecimal digits. False
// when the name has no room.
bool TemporaryPrefix(const char* target, size_t length, size_t nameStart, char* out, size_t room, size_t& digits) {
  if (length == nameStart || length + 11 > room) return false;  // no name, or no room
  memcpy(out, target, nameStart);
  out[nameStart] = '.';
  memcpy(out + nameStart + 1, target + nameStart, length - nameStart);
  out[length + 1] = '.';
  out[length + 2] = 0;
  digits = length + 2;
  return true;
}

void PutDigits(char* at, uint32_t number) {
  for (int shift = 28; shift >= 0; shift -= 4) *at++ = "0123456789abcdef"[(number >> shift) & 0xF];
  *at = 0;
}

SystemOutcome Failure(Answer answer, SystemCode code) { return SystemOutcome{answer, code}; }

}  // namespace

SystemOutcome FileReplacement::Begin(const char* target, Found found, Ways ways) {
  // One pass over the name: its length, and where its own name begins.
  size_t length = 0;
  size_t nameStart = 0;
  for (; target[length] != 0 && length < kReplacementNameBytes; ++length) {
    if (IsFolderSeparator(target[length])) nameStart = length + 1;
  }
  if (length == kReplacementNameBytes) {
    Forget(found);
    return Failure(Answer::Failed, kNameTooLong);
  }
  memcpy(names_, target, length + 1);
  target_ = names_;
  targetLength_ = length;
  nameStart_ = nameStart;
  temporary_ = names_ + length + 1;
  temporaryRoom_ = sizeof names_ - (length + 1);
  handle_ = kNoHandle;
  found_ = found;
  switch (found_.standing) {
    case Standing::Refused: return Failure(Answer::Failed, found_.refusal);
    case Standing::Device: {
      if (ways == Ways::TemporaryOnly) {
        Forget(found_);
        return Failure(Answer::WhereItStands, 0);
      }
      const SystemOutcome opened = OpenDevice(found_, target, handle_);
      Forget(found_);
      if (opened.done()) way_ = Way::Device;
      return opened;
    }
    default: break;
  }
  HoldEndingSignals();
  const SystemOutcome made = MakeTemporary();
  if (made.answer == Answer::Denied && found_.standing == Standing::File) return BeginInPlace(ways);
  if (!made.done()) {
    Forget(found_);
    ReleaseEndingSignals();
    return made;
  }
  if (found_.standing == Standing::File) {
    const SystemOutcome taken = TakeOver(found_, handle_);
    if (!taken.done()) {
      Close(handle_);
      Remove(temporary_);
      handle_ = kNoHandle;
      if (taken.answer == Answer::Denied) return BeginInPlace(ways);
      Forget(found_);
      ReleaseEndingSignals();
      return taken;
    }
  }
  Forget(found_);  // what was found stays known; its file is opened again only to be written in place
  way_ = Way::Temporary;
  return kDone;
}

SystemOutcome FileReplacement::MakeTemporary() {
  size_t digits = 0;
  if (!TemporaryPrefix(target_, targetLength_, nameStart_, temporary_, temporaryRoom_, digits)) {
    return Failure(Answer::Failed, kNameTooLong);
  }
  ClearLeftovers(temporary_);
  const uint32_t seed = TemporaryNameSeed();
  SystemOutcome made{};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    PutDigits(temporary_ + digits, NameNumber(seed, attempt));
    made = CreateExclusive(temporary_, found_, handle_);
    if (made.done()) {
      TemporaryFileMade(temporary_);
      return made;
    }
    if (made.answer != Answer::Exists) break;
  }
  temporary_[0] = 0;
  return made;
}

// The earlier file rewritten where it stands, as DOS writes it: there is no
// temporary file to guard (hello still holds its ending signals until the file
// is complete). A caller that asked for a temporary file only is told so
// before the earlier file is touched.
SystemOutcome FileReplacement::BeginInPlace(Ways ways) {
  temporary_[0] = 0;
  TemporaryFileMade(nullptr);
  const SystemOutcome opened =
      ways == Ways::Any ? OpenInPlace(found_, target_, handle_) : Failure(Answer::WhereItStands, 0);
  if (!opened.done()) {
    Forget(found_);
    ReleaseEndingSignals();
    return opened;
  }
  way_ = Way::InPlace;
  return kDone;
}

SystemOutcome FileReplacement::MoveIntoPlace() {
  SystemOutcome moved{};
  for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
    moved = MoveOver(temporary_, target_, found_);
    if (moved.answer != Answer::Busy) break;
    PauseBeforeRetry(attempt);
  }
  const bool refused = moved.answer == Answer::Busy || moved.answer == Answer::Denied;
  if (refused && found_.standing == Standing::File) {
    moved = CopyInPlace(temporary_, found_, target_);
    Remove(temporary_);
  } else if (!moved.done()) {
    Remove(temporary_);
  }
  return moved;
}

SystemOutcome FileReplacement::Keep() {
  SystemOutcome kept{};
  switch (way_) {
    case Way::None: return kDone;
    case Way::Temporary: {
      kept = Flush(handle_);
      const SystemOutcome closed = Close(handle_);
      if (kept.done()) kept = closed;
      if (!kept.done()) {
        Remove(temporary_);
        break;
      }
      kept = MoveIntoPlace();
      if (kept.done() && found_.standing == Standing::Missing) FlushFolderOf(target_);
      break;
    }
    case Way::InPlace: {
      kept = Flush(handle_);
      const SystemOutcome closed = Close(handle_);
      if (kept.done()) kept = closed;
      break;
    }
    case Way::Device: kept = Close(handle_); break;
  }
  End();
  return kept;
}

void FileReplacement::Discard() {
  if (way_ == Way::None) return;
  Close(handle_);
  if (way_ == Way::Temporary) Remove(temporary_);
  End();
}

void FileReplacement::End() {
  const bool held = way_ != Way::Device;
  way_ = Way::None;
  handle_ = kNoHandle;
  temporary_[0] = 0;
  Forget(found_);
  if (held) ReleaseEndingSignals();
}

}  // namespace platform
