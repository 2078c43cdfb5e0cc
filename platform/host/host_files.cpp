// The DOS file requests on a POSIX host. Only POSIX here, every call made
// through the host's table of system calls (system_calls.h); names are found
// without regard to case (case_blind_names.h) and failures are turned into DOS
// terms by one table (errno_answers.h).
//
// A call that a signal interrupts is made again, except a close, which has
// released its descriptor even so. File lengths and positions are DOS's 32-bit
// values: a move of the file pointer to a position beyond them is refused
// (EOVERFLOW, access denied), as a program without large-file support is
// refused, and since opening a channel moves to the end at once, a file of
// 4 GiB or more is refused at its open.
//
// A create makes its file whole or not at all, by the rules of
// platform/common/file_replacement.h: the name is resolved as an open resolves
// it, and the close keeps the new file, unless the run has failed (the frame
// says so before it closes the channels), when the close discards it and the
// earlier file stays as it was. A create that follows an open of the same name
// which found nothing makes that missing file itself, exclusively: a file that
// appeared meanwhile is opened, never emptied. Opens do not wait: a pipe or a
// terminal with nothing to read reads as the end of the file.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/common/replacement_slots.h"
#include "platform/host/case_blind_names.h"
#include "platform/host/errno_answers.h"
#include "platform/host/name_text.h"
#include "platform/host/system_calls.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The path of the request being made: one at a time, and kept out of the
// stack, whose deepest pages a run would otherwise touch for it alone.
constinit HostPath gPath;

// An opened file as a DOS handle.
FileReply Opened(int descriptor) {
  if (descriptor > 0xFFFF) {
    System().close(descriptor);
    return FailedWithErrno(EMFILE);
  }
  return SucceededWith(static_cast<uint32_t>(descriptor));
}

// Opens `name`, made again when a signal interrupts it: true with the answer
// in `reply` when it opened or failed, false when it failed with `passedOver`.
bool TryOpen(const char* name, int flags, mode_t mode, FileReply& reply, int passedOver = ENOENT) {
  int descriptor = -EINTR;
  while (descriptor == -EINTR) descriptor = System().openName(name, flags, mode);
  if (descriptor == -passedOver) return false;
  reply = descriptor >= 0 ? Opened(descriptor) : FailedWithErrno(-descriptor);
  return true;
}

// Opens the file a DOS name names (case_blind_names.h); when none exists and
// `create` is set, a new file with the lower-case name, made exclusively: a
// name that turns up meanwhile (or a symbolic link whose target is missing) is
// opened as it is, never emptied or made at a link's target.
FileReply OpenResolved(const char* dosName, int flags, bool create) {
  flags |= O_CLOEXEC;
  FileReply reply;
  const NameLookup lookup =
      LookUpName(dosName, gPath, [&](const char* name) { return TryOpen(name, flags, 0, reply); });
  if (lookup.found == NameFound::ByTry) return reply;
  if (lookup.found == NameFound::Failed) return lookup.failure;
  if (create && TryOpen(gPath.text, flags | O_CREAT | O_EXCL, 0666, reply, EEXIST)) return reply;
  if ((lookup.found == NameFound::ByScan || create) && TryOpen(gPath.text, flags, 0, reply)) return reply;
  return FailedWith(MissingLinkTargetCode(gPath));
}

// ---------------------------------------------------------------- whole files
constinit ReplacementSlots gReplacements;

// Where a file made whole will lie, and what stands there now: the name
// resolved as an open resolves it, so that an existing file keeps the case of
// its name. Answers success with the path in `path`, or the failure.
FileReply ResolveTarget(const char* dosName, HostPath& path, Found& found) {
  const NameLookup lookup = LookUpName(dosName, path, [&](const char* name) {
    found = LookAt(name);
    return found.standing != Standing::Missing;
  });
  if (lookup.found == NameFound::Failed) return lookup.failure;
  if (lookup.found == NameFound::ByScan) found = LookAt(path.text);
  return SucceededWith(0);
}

// The create of a file made whole: its name resolved, then the new file begun.
FileReply CreateReplacement(const char* dosName) {
  ReplacementSlot* const slot = gReplacements.Free();
  if (slot == nullptr) return FailedWithErrno(EMFILE);
  Found standing;
  const FileReply target = ResolveTarget(dosName, gPath, standing);
  if (target.failed) return target;
  const SystemOutcome begun = slot->file.Begin(gPath.text, standing);
  if (!begun.done()) return FailedWithSystemCode(begun.code);
  if (slot->file.handle() > 0xFFFF) {
    slot->file.Discard();
    return FailedWithErrno(EMFILE);
  }
  return SucceededWith(static_cast<uint32_t>(slot->file.handle()));
}

// The DOS name of the last open that found no file, and the access it asked
// for: a create of that name right after it makes the missing file.
struct MissingAfterOpen {
  bool set = false;
  int flags = 0;
  char name[256] = {};
};
constinit MissingAfterOpen gMissing;

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  (void)attribute;  // a normal file; the host keeps no DOS attributes
  const bool missing = gMissing.set && CompareNames(gMissing.name, name) == 0;
  gMissing.set = false;
  if (missing) return OpenResolved(name, gMissing.flags, true);
  return CreateReplacement(name);
}

FileReply OpenFile(const char* name, uint8_t accessCode) {
  int flags = O_RDONLY;
  switch (accessCode & 0x07) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return FailedWith(kDosInvalidAccessCode);
  }
  // Not waiting: opening a pipe for writing would wait for a reader.
  flags |= O_NONBLOCK;
  const FileReply reply = OpenResolved(name, flags, false);
  gMissing.set = false;
  if (reply.failed && reply.errorCode == kDosFileNotFound) {
    const size_t length = LengthWithin(name, sizeof gMissing.name);
    gMissing.set = length < sizeof gMissing.name;
    if (gMissing.set) memcpy(gMissing.name, name, length + 1);
    gMissing.flags = flags;
  }
  return reply;
}

FileReply CloseFile(uint16_t handle) {
  if (ReplacementSlot* slot = gReplacements.Find(handle)) {
    const SystemOutcome closed = gReplacements.Close(*slot);
    return closed.done() ? SucceededWith(0) : FailedWithSystemCode(closed.code);
  }
  // A close interrupted by a signal has still released the descriptor (Linux
  // does so on every failure), so it is never made again.
  if (System().close(handle) != 0 && errno != EINTR) return FailedWithErrno(errno);
  return SucceededWith(0);
}

void DiscardFilesBeingMade() { gReplacements.DiscardAll(); }

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  uint32_t delivered = 0;
  while (delivered < countBytes) {
    const ssize_t got = System().read(handle, buffer + delivered, countBytes - delivered);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // a pipe or a terminal with nothing to read: its end, for now
      return FailedWithErrno(errno, kCriticalReadFault);
    }
    delivered += static_cast<uint32_t>(got);
  }
  return SucceededWith(delivered);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  if (ReplacementSlot* slot = gReplacements.Find(handle)) slot->written = true;
  uint32_t written = 0;
  while (written < countBytes) {
    const ssize_t put = System().write(handle, bytes + written, countBytes - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      // A disk that cannot take the bytes: DOS answers with the count it wrote.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
      return FailedWithErrno(errno, kCriticalWriteFault);
    }
    if (put == 0) break;
    written += static_cast<uint32_t>(put);
  }
  return SucceededWith(written);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  // DOS's methods are the host's origins in the same order: from the start
  // (the distance unsigned), from the current position or from the end (signed).
  static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
  if (method > 2) return FailedWith(kDosInvalidFunction);
  const int whence = method;
  const off_t offset = method == 0 ? static_cast<off_t>(distance) : static_cast<off_t>(static_cast<int32_t>(distance));
  // A file made whole is new and empty until its first write: a move by 0 puts
  // its pointer where it is, at 0, and needs no call.
  const ReplacementSlot* slot = gReplacements.Find(handle);
  if (slot != nullptr && !slot->written && distance == 0) return SucceededWith(0);
  const off_t position = System().lseek(handle, offset, whence);
  // A pipe or a terminal has no file pointer; DOS answers a move on a character
  // device with position 0, and so does this.
  if (position < 0 && errno == ESPIPE) return SucceededWith(0);
  if (position < 0) return FailedWithErrno(errno);
  // A position that 32 bits cannot hold is refused as a program without
  // large-file support is refused. Opening a channel moves to the end of the
  // file at once, so a file of 4 GiB or more fails at its open.
  if (static_cast<uint64_t>(position) > UINT32_MAX) return FailedWithErrno(EOVERFLOW);
  return SucceededWith(static_cast<uint32_t>(position));
}

}  // namespace platform
