// The steps of a file replaced whole on Windows, for both programs
// (platform/common/replacement_system.h). Only Win32 here.
//
// The temporary file is hidden and temporary while it is written, and shared
// with readers only: no other process can delete it while it is open, which is
// what lets a later run remove the leftovers of runs that were killed (a
// process ended from outside cannot be stopped on Windows). The new file takes
// the earlier one's attributes just before the move. A move that another
// process holds up (a run beside this one replacing the same file, a program
// that has the file open) is tried again after a pause, and then the earlier
// file is rewritten in place; runs that rewrite one file in place take turns.
// Names come as UTF-8 and go to Windows's wide functions as UTF-16
// (wide_text.h), so that a name outside any code page serves as well. Failures
// answer their Win32 code.
#include "platform/common/replacement_system.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

constexpr SystemOutcome kDone{};
constexpr win32::Dword kShareAll = win32::kShareRead | win32::kShareWrite | win32::kShareDelete;
// The attributes a user sets that a new file takes over (read-only ones are refused before).
constexpr win32::Dword kKeptAttributes =
    win32::kAttributeHidden | win32::kAttributeSystem | win32::kAttributeArchive | win32::kAttributeNotContentIndexed;
// A leftover is removed once it has not been written for ten minutes: the
// file of a run still going is either open (and cannot be removed) or has just
// been written.
constexpr uint64_t kLeftoverAge = 10ull * 60 * 10'000'000;  // in 100-nanosecond units

SystemOutcome Failed(win32::Dword code) { return SystemOutcome{Answer::Failed, code}; }
SystemOutcome LastFailure() { return Failed(win32::GetLastError()); }

uint64_t Ticks(const win32::FileTime& time) { return (uint64_t{time.high} << 32) | time.low; }

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

// A name as the wide functions take it: in UTF-16, ended by a zero. Room for
// names longer than Windows takes without a prefix of its own (260), and small
// enough that two of them and a block fit a frame of less than a page (a
// program without a library has no probe of larger frames); a name that does
// not fit is too long for Windows anyway.
constexpr size_t kWideNameUnits = 520;
struct WideName {
  explicit WideName(const char* name) {
    size_t length = 0;
    while (name[length] != 0) ++length;
    const size_t units = WideFromUtf8(name, length, text, kWideNameUnits - 1);
    fits = units < kWideNameUnits;
    text[fits ? units : 0] = 0;
  }
  char16_t text[kWideNameUnits];
  bool fits = false;
};

SystemOutcome TooLong() { return Failed(win32::kErrorFilenameExceedsRange); }

win32::Handle OpenExisting(const WideName& name, win32::Dword access) {
  if (!name.fits) {
    win32::SetLastError(win32::kErrorFilenameExceedsRange);
    return win32::kInvalidHandle;
  }
  return win32::CreateFileW(name.text, access, kShareAll, nullptr, win32::kOpenExisting, win32::kAttributeNormal,
                            nullptr);
}

// Writes all of `count` bytes; false when a write fails or takes nothing.
bool WriteAll(win32::Handle file, const char* bytes, win32::Dword count) {
  while (count > 0) {
    win32::Dword put = 0;
    if (!win32::WriteFile(file, bytes, count, &put, nullptr)) return false;
    if (put == 0) {
      win32::SetLastError(win32::kErrorDiskFull);
      return false;
    }
    bytes += put;
    count -= put;
  }
  return true;
}

}  // namespace

const SystemCode kNameTooLong = win32::kErrorFilenameExceedsRange;

Found LookAt(const char* target) {
  Found found;
  const WideName name(target);
  if (!name.fits) {
    found.standing = Standing::Refused;
    found.refusal = win32::kErrorFilenameExceedsRange;
    return found;
  }
  const win32::Dword attributes = win32::GetFileAttributesW(name.text);
  if (attributes == win32::kInvalidFileAttributes) {
    const win32::Dword code = win32::GetLastError();
    if (code == win32::kErrorFileNotFound || code == win32::kErrorPathNotFound) return found;
    // Not a file: a device or a pipe, which an open tells.
    const win32::Handle probe = OpenExisting(name, 0);
    if (probe == win32::kInvalidHandle) {
      found.standing = Standing::Refused;
      found.refusal = code;
      return found;
    }
    const win32::Dword type = win32::GetFileType(probe);
    win32::CloseHandle(probe);
    found.standing =
        type == win32::kFileTypeChar || type == win32::kFileTypePipe ? Standing::Device : Standing::Refused;
    found.refusal = code;
    return found;
  }
  if ((attributes & (win32::kAttributeDirectory | win32::kAttributeReadOnly)) != 0) {
    found.standing = Standing::Refused;
    found.refusal = win32::kErrorAccessDenied;
    return found;
  }
  found.standing = Standing::File;
  found.mode = attributes;
  return found;
}

void Forget(Found&) {}  // nothing stays open after the look

uint32_t TemporaryNameSeed() {
  int64_t counter = 0;
  win32::QueryPerformanceCounter(&counter);
  win32::FileTime now;
  win32::GetSystemTimeAsFileTime(&now);
  return win32::GetCurrentProcessId() * 0x01000193u ^ static_cast<uint32_t>(counter) ^
         static_cast<uint32_t>(counter >> 32) * 0x85EBCA6Bu ^ now.low;
}

void ClearLeftovers(const char* prefix) {
  // The pattern of the leftovers' names, then, in the same room, each one's
  // whole name in its folder.
  WideName pattern(prefix);
  size_t length = 0, folderLength = 0;
  for (; pattern.text[length] != 0; ++length) {
    const char16_t unit = pattern.text[length];
    if (unit == u'\\' || unit == u'/' || unit == u':') folderLength = length + 1;
  }
  if (!pattern.fits || length + 2 > kWideNameUnits) return;
  const size_t nameLength = length - folderLength;  // the leftover's name up to its digits
  pattern.text[length] = u'*';
  pattern.text[length + 1] = 0;
  win32::FindDataW entry;
  const win32::Handle search = win32::FindFirstFileW(pattern.text, &entry);
  if (search == win32::kInvalidHandle) return;
  win32::FileTime now;
  win32::GetSystemTimeAsFileTime(&now);
  do {
    bool leftover = Ticks(now) > Ticks(entry.written) && Ticks(now) - Ticks(entry.written) > kLeftoverAge;
    for (size_t index = 0; leftover && index < 8; ++index) leftover = IsHexDigit(entry.name[nameLength + index]);
    if (!leftover || entry.name[nameLength + 8] != 0 || folderLength + nameLength + 9 > kWideNameUnits) continue;
    for (size_t index = 0; index < nameLength + 9; ++index) pattern.text[folderLength + index] = entry.name[index];
    win32::DeleteFileW(pattern.text);  // refused while the run that made it still has it open
  } while (win32::FindNextFileW(search, &entry));
  win32::FindClose(search);
}

bool IsFolderSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

SystemOutcome CreateExclusive(const char* name, const Found&, SystemHandle& handle) {
  const WideName wide(name);
  if (!wide.fits) return TooLong();
  const win32::Handle file =
      win32::CreateFileW(wide.text, win32::kGenericRead | win32::kGenericWrite, win32::kShareRead, nullptr,
                         win32::kCreateNew, win32::kAttributeHidden | win32::kAttributeTemporary, nullptr);
  if (file == win32::kInvalidHandle) {
    const win32::Dword code = win32::GetLastError();
    if (code == win32::kErrorFileExists || code == win32::kErrorAlreadyExists)
      return SystemOutcome{Answer::Exists, code};
    if (code == win32::kErrorAccessDenied) return SystemOutcome{Answer::Denied, code};
    return Failed(code);
  }
  handle = reinterpret_cast<SystemHandle>(file);
  return kDone;
}

SystemOutcome TakeOver(const Found&, SystemHandle) { return kDone; }  // the attributes go at the move

SystemOutcome Flush(SystemHandle handle) {
  if (!win32::FlushFileBuffers(reinterpret_cast<win32::Handle>(handle))) return LastFailure();
  return kDone;
}

SystemOutcome Close(SystemHandle handle) {
  if (!win32::CloseHandle(reinterpret_cast<win32::Handle>(handle))) return LastFailure();
  return kDone;
}

SystemOutcome MoveOver(const char* from, const char* to, const Found& earlier) {
  const WideName wideFrom(from), wideTo(to);
  if (!wideFrom.fits || !wideTo.fits) return TooLong();
  const win32::Dword kept = earlier.standing == Standing::File ? earlier.mode & kKeptAttributes : 0;
  win32::SetFileAttributesW(wideFrom.text, kept != 0 ? kept : win32::kAttributeNormal);
  if (win32::MoveFileExW(wideFrom.text, wideTo.text, win32::kMoveReplaceExisting | win32::kMoveWriteThrough)) {
    return kDone;
  }
  const win32::Dword code = win32::GetLastError();
  if (code == win32::kErrorAccessDenied || code == win32::kErrorSharingViolation ||
      code == win32::kErrorLockViolation) {
    return SystemOutcome{Answer::Busy, code};
  }
  return Failed(code);
}

void PauseBeforeRetry(int attempt) { win32::Sleep(static_cast<win32::Dword>(1 + attempt)); }

void Remove(const char* name) {
  const WideName wide(name);
  if (wide.fits) win32::DeleteFileW(wide.text);
}

void FlushFolderOf(const char*) {}  // the move is made through to the disk

// Runs that rewrite one file in place at the same time (their moves refused
// while a reader holds it) take turns: each waits for the lock of one byte far
// beyond any file's end before it empties the file, and holds it until its
// close, so that the last one leaves its whole file, not its bytes with the
// end of a longer one after them. Readers are not held up: no data lies under
// that byte. hello-message's append locks the whole file, that byte included,
// and so takes its turn too. A file system without locks rewrites the file
// all the same.
constexpr win32::Dword kInPlaceLockHigh = 0x7FFFFFFFu;

SystemOutcome OpenInPlace(Found&, const char* target, SystemHandle& handle) {
  const win32::Handle file = OpenExisting(WideName(target), win32::kGenericRead | win32::kGenericWrite);
  if (file == win32::kInvalidHandle) return LastFailure();
  win32::Overlapped place;
  place.offsetHigh = kInPlaceLockHigh;
  win32::LockFileEx(file, win32::kLockExclusive, 0, 1, 0, &place);  // released by the close
  if (!win32::SetEndOfFile(file)) {
    const SystemOutcome failed = LastFailure();
    win32::CloseHandle(file);
    return failed;
  }
  handle = reinterpret_cast<SystemHandle>(file);
  return kDone;
}

SystemOutcome CopyInPlace(const char* from, Found& earlier, const char* target) {
  const win32::Handle source = OpenExisting(WideName(from), win32::kGenericRead);
  if (source == win32::kInvalidHandle) return LastFailure();
  SystemHandle destination = kNoHandle;
  SystemOutcome copied = OpenInPlace(earlier, target, destination);
  char block[2048];
  while (copied.done()) {
    win32::Dword got = 0;
    if (!win32::ReadFile(source, block, sizeof block, &got, nullptr)) copied = LastFailure();
    if (!copied.done() || got == 0) break;
    if (!WriteAll(reinterpret_cast<win32::Handle>(destination), block, got)) copied = LastFailure();
  }
  if (copied.done()) copied = Flush(destination);
  win32::CloseHandle(source);
  if (destination != kNoHandle) {
    const SystemOutcome closed = Close(destination);
    if (copied.done()) copied = closed;
  }
  return copied;
}

SystemOutcome OpenDevice(Found&, const char* target, SystemHandle& handle) {
  const win32::Handle file = OpenExisting(WideName(target), win32::kGenericWrite);
  if (file == win32::kInvalidHandle) return LastFailure();
  handle = reinterpret_cast<SystemHandle>(file);
  return kDone;
}

// A process ended from outside cannot be held off on Windows: a temporary file
// that stays is hidden, and a later run removes it.
void HoldEndingSignals() {}
void TemporaryFileMade(const char*) {}
void ReleaseEndingSignals() {}

}  // namespace platform
