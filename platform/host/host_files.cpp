// The DOS file requests on a POSIX host. Only POSIX here, and Linux's
// directory listing call (getdents64) for the case-blind scan; on x86-64 that
// call and a name's open are made directly (ListCall, name_open.h).
//
// Existence is asked with access, never with the stat family: its newer symbol
// version would cost the dynamic loader a check of its own at every start.
//
// Names are matched the way DOS matches them, without regard to case: for each
// part of a path the lower-case name is tried first, then the name as given, then
// the first entry of the directory (in byte order) that matches without regard to
// case. A file that has to be made gets the lower-case name. POSIX failures come
// back as DOS error codes, or as critical errors reported to the critical-error
// handler during the request, from one table. A call that a signal interrupts
// is made again, except a close, which has released its descriptor even so.
// File lengths and positions are DOS's 32-bit values: a move of the file
// pointer to a position beyond them is refused (EOVERFLOW, access denied), as a
// program without large-file support is refused, and since opening a channel
// moves to the end at once, a file of 4 GiB or more is refused at its open.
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
#include <sys/syscall.h>
#include <unistd.h>

#include "frame/bytes.h"
#include "frame/handlers.h"
#include "platform/common/replacement_slots.h"
#include "platform/host/host_bound_calls.h"
#include "platform/host/kernel_call.h"
#include "platform/host/name_open.h"
#include "platform/platform.h"

namespace platform {
namespace {

// What a POSIX failure becomes in DOS terms.
enum class ErrnoAnswer : uint8_t { DosError, CriticalError };
struct ErrnoRow {
  int errnoValue;
  ErrnoAnswer answer;
  uint8_t code;
};

constexpr uint8_t kDosInvalidFunction = 1, kDosFileNotFound = 2, kDosPathNotFound = 3;
constexpr uint8_t kCriticalWriteFault = 10, kCriticalReadFault = 11, kCriticalGeneralFailure = 12;

constexpr ErrnoRow kErrnoTable[] = {
    {EACCES, ErrnoAnswer::DosError, 5},       // access denied
    {EPERM, ErrnoAnswer::DosError, 5},        // access denied
    {EISDIR, ErrnoAnswer::DosError, 5},       // a directory is not a file
    {ETXTBSY, ErrnoAnswer::DosError, 5},      // file in use
    {EEXIST, ErrnoAnswer::DosError, 5},       // access denied
    {ENOSPC, ErrnoAnswer::DosError, 5},       // no room for a directory entry
    {EDQUOT, ErrnoAnswer::DosError, 5},       // no room for a directory entry
    {EOVERFLOW, ErrnoAnswer::DosError, 5},    // a file too long for 32-bit positions
    {ENOENT, ErrnoAnswer::DosError, 2},       // file not found
    {ENOTDIR, ErrnoAnswer::DosError, 3},      // path not found
    {ENAMETOOLONG, ErrnoAnswer::DosError, 3}, // path not found
    {ELOOP, ErrnoAnswer::DosError, 3},        // path not found
    {EMFILE, ErrnoAnswer::DosError, 4},       // too many open files
    {ENFILE, ErrnoAnswer::DosError, 4},       // too many open files
    {EBADF, ErrnoAnswer::DosError, 6},        // invalid handle
    {ENOMEM, ErrnoAnswer::DosError, 8},       // insufficient memory
    {EXDEV, ErrnoAnswer::DosError, 17},       // not the same device
    {EINVAL, ErrnoAnswer::DosError, 1},       // invalid function
    {EROFS, ErrnoAnswer::CriticalError, 0},   // disk write-protected
    {ENXIO, ErrnoAnswer::CriticalError, 2},   // drive not ready
    {ENODEV, ErrnoAnswer::CriticalError, 2},  // drive not ready
};

// A failed request: DOS's carry and code, or a critical error that the handler
// records (DOS then reports the request failed as well).
FileReply Fail(int errnoValue, uint8_t ioCriticalCode) {
  FileReply reply;
  reply.failed = true;
  if (errnoValue == EIO) {
    CriticalErrorHandler(ioCriticalCode);
    return reply;
  }
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.errnoValue != errnoValue) continue;
    if (row.answer == ErrnoAnswer::CriticalError) {
      CriticalErrorHandler(row.code);
    } else {
      reply.errorCode = row.code;
    }
    return reply;
  }
  reply.errorCode = 0;  // no DOS code says it better
  return reply;
}

FileReply FailWithCode(uint8_t dosErrorCode) {
  FileReply reply;
  reply.failed = true;
  reply.errorCode = dosErrorCode;
  return reply;
}

FileReply Succeed(uint32_t value) {
  FileReply reply;
  reply.value = value;
  return reply;
}

constexpr size_t kPathBytes = 4096;

// Without a branch: an upper-case letter gains the bit that makes it lower case.
char LowerCase(char c) {
  const bool upper = static_cast<unsigned char>(c - 'A') < 26;
  return static_cast<char>(c | (upper ? 0x20 : 0));
}
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(const char* a, const char* b, size_t length) {
  for (size_t index = 0; index < length; ++index) {
    if (LowerCase(a[index]) != LowerCase(b[index])) return false;
  }
  return a[length] == 0;
}

// A host path being built, part by part.
struct HostPath {
  HostPath() { text[0] = 0; }
  char text[kPathBytes];  // only the first `length` bytes and their ending zero are used
  size_t length = 0;
  size_t partStart = 0;  // where the last part begins

  bool Append(const char* part, size_t partLength) {
    const bool needsSlash = length > 0 && text[length - 1] != '/';
    if (length + (needsSlash ? 1 : 0) + partLength + 1 > kPathBytes) return false;
    if (needsSlash) text[length++] = '/';
    partStart = length;
    memcpy(text + length, part, partLength);
    length += partLength;
    text[length] = 0;
    return true;
  }
  // Every name tried for a part has the part's own length (a scan matches whole
  // names only), so the caller says it and no strlen is needed.
  void ReplaceLastPart(const char* part, size_t partLength) {
    length = partStart;
    memcpy(text + length, part, partLength);
    length += partLength;
    text[length] = 0;
  }
  // Eight bytes a step where the path has room for the word that holds the
  // last ones: the bytes past the part are put right by its ending zero, or
  // are past it.
  void ReplaceLastPartLowered(const char* part, size_t partLength) {
    length = partStart;
    if (length + partLength + 8 <= kPathBytes) {
      memcpy(text + length, part, partLength);
      for (size_t at = 0; at < partLength; at += 8) {
        uint64_t word = 0;
        memcpy(&word, text + length + at, 8);
        word |= LetterCaseBits(word, 'A', 'Z');
        memcpy(text + length + at, &word, 8);
      }
    } else {
      for (size_t index = 0; index < partLength; ++index) text[length + index] = LowerCase(part[index]);
    }
    length += partLength;
    text[length] = 0;
  }
  // The names tried for a part, in turn: the lower-case name, then the name as
  // given; false once both have been tried.
  bool TryName(int turn, const char* part, size_t partLength) {
    if (turn == 0) ReplaceLastPartLowered(part, partLength);
    if (turn == 1) ReplaceLastPart(part, partLength);
    return turn < 2;
  }
  const char* Directory(char (&out)[kPathBytes]) const {
    if (partStart == 0) return ".";
    memcpy(out, text, partStart);
    out[partStart] = 0;
    return out;
  }
};

// What a scan of a directory found: whether a name matched, or the errno of a
// directory that could not be read to the end (0 when it could).
struct Scan {
  bool found = false;
  int failure = 0;
};

// The system call of a directory's listing, which a name looked up without
// regard to case needs: it answers a count, or minus the errno. On x86-64 it
// is made with the processor's own instruction, so that a first run (whose
// directory is listed) binds neither the errno's location nor syscall; a test
// reaches it through a filter of the process's system calls instead of
// through the C library.
#if defined(__x86_64__)
long ListCall(int directory, char* buffer, size_t bytes) {
  return KernelCall(SYS_getdents64, directory, reinterpret_cast<long>(buffer), static_cast<long>(bytes), 0);
}
#else
long ListCall(int directory, char* buffer, size_t bytes) {
  const long got = syscall(SYS_getdents64, directory, buffer, bytes);
  return got >= 0 ? got : -errno;
}
#endif

// A directory is read through the kernel's listing call on a buffer of the
// scan's own: the C library's directory streams would take heap memory and
// three functions of their own to bind at the first scan. Each entry of the
// listing is a 64-bit inode number and offset, its 16-bit length, a type byte
// and the name, ended with a zero byte.
constexpr size_t kEntryLengthAt = 16, kEntryNameAt = 19;

// getdents64, made again when a signal interrupts it: a count, or minus the errno.
long ListAgainWhenInterrupted(int directory, char* buffer, size_t bytes) {
  for (;;) {
    const long got = ListCall(directory, buffer, bytes);
    if (got != -EINTR) return got;
  }
}

// The first entry of the directory of `path`'s last part (in byte order) whose
// name matches `givenPart` without regard to case. A directory that cannot be
// read says nothing about the names in it, so its failure is kept apart from
// "no such name".
Scan ScanDirectory(HostPath& path, const char* givenPart, size_t partLength, char (&found)[256]) {
  char directoryText[kPathBytes];
  const int directory = OpenName(path.Directory(directoryText), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  Scan scan;
  if (directory < 0) {
    scan.failure = -directory;
    return scan;
  }
  alignas(8) char listing[4096];
  bool any = false;
  for (;;) {
    const long got = ListAgainWhenInterrupted(directory, listing, sizeof listing);
    if (got <= 0) {
      if (got < 0) scan.failure = static_cast<int>(-got);
      break;
    }
    for (long at = 0; at + static_cast<long>(kEntryNameAt) < got;) {
      uint16_t entryLength = 0;
      memcpy(&entryLength, listing + at + kEntryLengthAt, sizeof entryLength);
      const char* name = listing + at + kEntryNameAt;
      at += entryLength > 0 ? entryLength : got;  // a listing never holds an empty entry
      if (!SameIgnoringCase(name, givenPart, partLength)) continue;
      if (!any || strcmp(name, found) < 0) {
        const size_t length = strnlen(name, sizeof found - 1);
        memcpy(found, name, length);
        found[length] = 0;
        any = true;
      }
    }
  }
  close(directory);
  scan.found = any && scan.failure == 0;
  return scan;
}

// The last part after a scan: the name it found, or the lower-case name that a
// file to be made gets.
void PutScanAnswer(HostPath& path, const Scan& scan, const char (&found)[256], const char* part, size_t partLength) {
  if (scan.found) {
    path.ReplaceLastPart(found, partLength);
  } else {
    path.ReplaceLastPartLowered(part, partLength);
  }
}

// Looks a directory part of `path` up without regard to case: the lower-case
// name, the name as given, then a scan; answers whether it exists.
bool ResolveDirectoryPart(HostPath& path, const char* givenPart, size_t partLength) {
  for (int turn = 0; path.TryName(turn, givenPart, partLength); ++turn) {
    if (access(path.text, F_OK) == 0) return true;
  }
  char found[256] = {};
  if (!ScanDirectory(path, givenPart, partLength, found).found) return false;
  path.ReplaceLastPart(found, partLength);
  return true;
}

// Resolves the directories of a DOS path into `path`; the last part is left for
// the open. Answers 0, or DOS's "path not found".
uint8_t ResolveDirectories(const char* dosName, HostPath& path, const char*& lastPart, size_t& lastLength) {
  const char* at = dosName;
  if (IsSeparator(*at)) {
    path.Append("/", 1);
    path.length = 1;
    while (IsSeparator(*at)) ++at;
  }
  for (;;) {
    const char* end = at;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    const size_t partLength = static_cast<size_t>(end - at);
    if (partLength == 0) return kDosPathNotFound;  // no name, or one that ends in a separator
    if (*end == 0) {
      lastPart = at;
      lastLength = partLength;
      return 0;
    }
    if (!path.Append(at, partLength)) return kDosPathNotFound;
    const bool dots = (partLength == 1 && at[0] == '.') || (partLength == 2 && at[0] == '.' && at[1] == '.');
    if (!dots && !ResolveDirectoryPart(path, at, partLength)) return kDosPathNotFound;
    at = end;
    while (IsSeparator(*at)) ++at;
  }
}

// A name that exists but cannot be opened as "not found" is a symbolic link
// whose target is missing: DOS's "path not found" when the target's directory
// is missing too, "file not found" otherwise.
uint8_t MissingLinkTargetCode(const HostPath& path) {
  char target[kPathBytes];
  const ssize_t length = readlink(path.text, target, sizeof target - 1);
  if (length <= 0) return kDosFileNotFound;
  target[length] = 0;
  char* slash = strrchr(target, '/');
  if (slash == nullptr) return kDosFileNotFound;  // the target is in the link's own directory
  *slash = 0;
  // The target's directory, relative to the link's own directory unless absolute.
  char directory[2 * kPathBytes];
  const size_t prefix = target[0] == '/' ? 0 : path.partStart;
  memcpy(directory, path.text, prefix);
  const size_t targetLength = strlen(target);
  memcpy(directory + prefix, target, targetLength);
  // With a slash at its end the name resolves only to a directory ("/" for a
  // target at the root).
  memcpy(directory + prefix + targetLength, "/", 2);
  return access(directory, F_OK) == 0 ? kDosFileNotFound : kDosPathNotFound;
}

// An opened file as a DOS handle.
FileReply Opened(int descriptor) {
  if (descriptor > 0xFFFF) {
    close(descriptor);
    return Fail(EMFILE, kCriticalGeneralFailure);
  }
  return Succeed(static_cast<uint32_t>(descriptor));
}

FileReply NotFound(const HostPath& path) { return FailWithCode(MissingLinkTargetCode(path)); }

// Opens the file a DOS name names: the lower-case name first, then the name as
// given, then the first match of a directory scan; when none exists and
// `create` is set, a new file with the lower-case name, made exclusively: a
// name that turns up meanwhile (or a symbolic link whose target is missing) is
// opened as it is, never emptied or made at a link's target.
FileReply OpenResolved(const char* dosName, int flags, bool create) {
  HostPath path;
  const char* part = nullptr;
  size_t partLength = 0;
  const uint8_t pathError = ResolveDirectories(dosName, path, part, partLength);
  if (pathError != 0) return FailWithCode(pathError);
  if (!path.Append(part, partLength)) return FailWithCode(kDosPathNotFound);
  flags |= O_CLOEXEC;
  for (int turn = 0; path.TryName(turn, part, partLength); ++turn) {
    const int descriptor = OpenName(path.text, flags, 0);
    if (descriptor >= 0) return Opened(descriptor);
    if (descriptor != -ENOENT) return Fail(-descriptor, kCriticalGeneralFailure);
  }
  char found[256] = {};
  const Scan scan = ScanDirectory(path, part, partLength, found);
  // Creating a file beside one that could not be listed might make a second
  // file of the same name in another case, or empty the one there is.
  if (scan.failure == ENOENT) return FailWithCode(kDosPathNotFound);  // the directory itself is gone
  if (scan.failure != 0) return Fail(scan.failure, kCriticalGeneralFailure);
  PutScanAnswer(path, scan, found, part, partLength);
  if (create) {
    const int descriptor = OpenName(path.text, flags | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0) return Opened(descriptor);
    if (descriptor != -EEXIST) return Fail(-descriptor, kCriticalGeneralFailure);
  }
  if (scan.found || create) {
    const int descriptor = OpenName(path.text, flags, 0);
    if (descriptor >= 0) return Opened(descriptor);
    if (descriptor != -ENOENT) return Fail(-descriptor, kCriticalGeneralFailure);
  }
  return NotFound(path);
}

// ---------------------------------------------------------------- whole files
constinit ReplacementSlots gReplacements;

FileReply FailWithSystemCode(SystemCode code) {
  if (code == kNameTooLong) return FailWithCode(kDosPathNotFound);
  return Fail(static_cast<int>(code), kCriticalGeneralFailure);
}

// Where a file made whole will lie, and what stands there now: the name
// resolved as an open resolves it, so that an existing file keeps the case of
// its name. Answers 0 with the path in `path`, or the failure.
FileReply ResolveTarget(const char* dosName, HostPath& path, Found& found) {
  const char* part = nullptr;
  size_t partLength = 0;
  const uint8_t pathError = ResolveDirectories(dosName, path, part, partLength);
  if (pathError != 0) return FailWithCode(pathError);
  if (!path.Append(part, partLength)) return FailWithCode(kDosPathNotFound);
  for (int turn = 0; path.TryName(turn, part, partLength); ++turn) {
    found = LookAt(path.text);
    if (found.standing != Standing::Missing) return Succeed(0);
  }
  char scanned[256] = {};
  const Scan scan = ScanDirectory(path, part, partLength, scanned);
  if (scan.failure == ENOENT) return FailWithCode(kDosPathNotFound);  // the directory itself is gone
  if (scan.failure != 0) return Fail(scan.failure, kCriticalGeneralFailure);
  PutScanAnswer(path, scan, scanned, part, partLength);
  if (scan.found) found = LookAt(path.text);
  return Succeed(0);
}

// The create of a file made whole: its name resolved, then the new file begun.
FileReply CreateReplacement(const char* dosName) {
  ReplacementSlot* const slot = gReplacements.Free();
  if (slot == nullptr) return Fail(EMFILE, kCriticalGeneralFailure);
  HostPath path;
  Found standing;
  const FileReply target = ResolveTarget(dosName, path, standing);
  if (target.failed) return target;
  memcpy(slot->target, path.text, path.length + 1);
  const SystemOutcome begun = slot->file.Begin(slot->target, standing);
  if (!begun.done()) return FailWithSystemCode(begun.code);
  if (slot->file.handle() > 0xFFFF) {
    slot->file.Discard();
    return Fail(EMFILE, kCriticalGeneralFailure);
  }
  return Succeed(static_cast<uint32_t>(slot->file.handle()));
}

// The DOS name of the last open that found no file, and the access it asked
// for: a create of that name right after it makes the missing file.
struct MissingAfterOpen {
  bool set = false;
  int flags = 0;
  char name[256];
};
MissingAfterOpen gMissing;

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  (void)attribute;  // a normal file; the host keeps no DOS attributes
  const bool missing = gMissing.set && strcmp(gMissing.name, name) == 0;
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
    default: return FailWithCode(12);  // invalid access code
  }
  // Not waiting: opening a pipe for writing would wait for a reader.
  flags |= O_NONBLOCK;
  const FileReply reply = OpenResolved(name, flags, false);
  gMissing.set = false;
  if (reply.failed && reply.errorCode == kDosFileNotFound) {
    const size_t length = strnlen(name, sizeof gMissing.name);
    gMissing.set = length < sizeof gMissing.name;
    if (gMissing.set) memcpy(gMissing.name, name, length + 1);
    gMissing.flags = flags;
  }
  return reply;
}

FileReply CloseFile(uint16_t handle) {
  if (ReplacementSlot* slot = gReplacements.Find(handle)) {
    const SystemOutcome closed = gReplacements.Close(*slot);
    return closed.done() ? Succeed(0) : FailWithSystemCode(closed.code);
  }
  // A close interrupted by a signal has still released the descriptor (Linux
  // does so on every failure), so it is never made again.
  if (close(handle) != 0 && errno != EINTR) return Fail(errno, kCriticalGeneralFailure);
  return Succeed(0);
}

void DiscardFilesBeingMade() { gReplacements.DiscardAll(); }

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  uint32_t delivered = 0;
  while (delivered < countBytes) {
    const ssize_t got = read(handle, buffer + delivered, countBytes - delivered);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // a pipe or a terminal with nothing to read: its end, for now
      return Fail(errno, kCriticalReadFault);
    }
    delivered += static_cast<uint32_t>(got);
  }
  return Succeed(delivered);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  if (ReplacementSlot* slot = gReplacements.Find(handle)) slot->written = true;
  uint32_t written = 0;
  while (written < countBytes) {
    const ssize_t put = write(handle, bytes + written, countBytes - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      // A disk that cannot take the bytes: DOS answers with the count it wrote.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
      return Fail(errno, kCriticalWriteFault);
    }
    if (put == 0) break;
    written += static_cast<uint32_t>(put);
  }
  return Succeed(written);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  // DOS's methods are the host's origins in the same order: from the start
  // (the distance unsigned), from the current position or from the end (signed).
  static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
  if (method > 2) return FailWithCode(kDosInvalidFunction);
  const int whence = method;
  const off_t offset = method == 0 ? static_cast<off_t>(distance) : static_cast<off_t>(static_cast<int32_t>(distance));
  // A file made whole is new and empty until its first write: a move by 0 puts
  // its pointer where it is, at 0, and needs no call.
  const ReplacementSlot* slot = gReplacements.Find(handle);
  if (slot != nullptr && !slot->written && distance == 0) return Succeed(0);
  const off_t position = lseek(handle, offset, whence);
  // A pipe or a terminal has no file pointer; DOS answers a move on a character
  // device with position 0, and so does this.
  if (position < 0 && errno == ESPIPE) return Succeed(0);
  if (position < 0) return Fail(errno, kCriticalGeneralFailure);
  // A position that 32 bits cannot hold is refused as a program without
  // large-file support is refused. Opening a channel moves to the end of the
  // file at once, so a file of 4 GiB or more fails at its open.
  if (static_cast<uint64_t>(position) > UINT32_MAX) return Fail(EOVERFLOW, kCriticalGeneralFailure);
  return Succeed(static_cast<uint32_t>(position));
}

}  // namespace platform
