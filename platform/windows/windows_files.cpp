// The DOS file requests over Win32: CreateFileA, ReadFile, WriteFile,
// SetFilePointer and CloseHandle. Only Win32 here.
//
// DOS handles are small numbers: the backend keeps the Win32 handles in a table
// of 15 and hands out 5 to 19, as DOS's 20 handles of a process with the first 5
// taken. Names go to Windows in lower case: Windows matches them without regard
// to case and keeps the name of an existing file, so only a file that has to be
// made gets the lower-case name, as on the Linux host. Files are shared for
// reading and writing (the Linux host takes no locks either), so another program
// can read the note while it is written. Failures become DOS codes, or critical
// errors reported to the handler, in win32_errors.cpp.
//
// As on the Linux host, a create makes its file whole or not at all: the bytes
// go to a temporary file made anew beside it (CREATE_NEW) and the close moves it
// over the name (MoveFileExA, replacing what is there), or deletes it when the
// close fails or the run has failed (it has shown its message); a file that may
// not be written is refused at the create. A create that follows an open of the
// same name which found nothing makes that file only while it is missing.
#include "platform/common/display_transcript.h"
#include "platform/platform.h"
#include "platform/windows/win32.h"
#include "platform/windows/win32_errors.h"

namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;
constexpr uint16_t kHandleSlots = 15;
constexpr uint16_t kNameBytes = 512;
constexpr uint16_t kDosTooManyOpenFiles = 4, kDosInvalidHandle = 6, kDosInvalidAccessCode = 12;
constexpr uint16_t kDosPathNotFound = 3, kDosInvalidFunction = 1, kDosAccessDenied = 5;
constexpr uint8_t kMethodFromStart = 0, kMethodFromEnd = 2;

win32::Handle gHandles[kHandleSlots] = {};

// The file each slot makes under a temporary name, and the name it takes at its
// close; empty for a slot that holds an ordinary file.
struct Replacement {
  char temporary[kNameBytes];
  char target[kNameBytes];
};
Replacement gReplacements[kHandleSlots] = {};

// The name of the last open that found no file, and the access it asked for.
// Constant-initialised, as every object of hello.exe must be: nothing runs
// constructors before the entry point.
struct MissingAfterOpen {
  bool set = false;
  win32::Dword access = 0;
  char name[kNameBytes] = {};
};
constinit MissingAfterOpen gMissing;

FileReply Succeed(uint32_t value) {
  FileReply reply;
  reply.value = value;
  return reply;
}

FileReply DosFailure(uint16_t code) {
  FileReply reply;
  reply.failed = true;
  reply.errorCode = code;
  return reply;
}

FileReply LastFailure() { return Win32Failure(win32::GetLastError()); }

win32::Handle Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandleSlots) return nullptr;
  return gHandles[handle - kFirstHandle];
}

// `name` in lower case into `lower`; false when it is too long.
bool LowerCase(const char* name, char (&lower)[kNameBytes], uint16_t& length) {
  for (length = 0; name[length] != 0; ++length) {
    if (length + 1 >= kNameBytes - 10) return false;  // room for a temporary name's ending
    const char c = name[length];
    lower[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[length] = 0;
  return true;
}

win32::Handle CreateOne(const char* name, win32::Dword access, win32::Dword disposition) {
  return win32::CreateFileA(name, access, win32::kShareRead | win32::kShareWrite, nullptr, disposition,
                            win32::kAttributeNormal, nullptr);
}

int FreeSlot() {
  for (int slot = 0; slot < kHandleSlots; ++slot) {
    if (gHandles[slot] == nullptr) return slot;
  }
  return -1;
}

FileReply Take(int slot, win32::Handle file) {
  gHandles[slot] = file;
  return Succeed(kFirstHandle + static_cast<uint32_t>(slot));
}

// Opens or creates `name` in a free slot of the table.
FileReply Open(const char* name, win32::Dword access, win32::Dword disposition) {
  const int slot = FreeSlot();
  if (slot < 0) return DosFailure(kDosTooManyOpenFiles);
  char lower[kNameBytes];
  uint16_t length = 0;
  if (!LowerCase(name, lower, length)) return DosFailure(kDosPathNotFound);
  win32::Handle file = CreateOne(lower, access, disposition);
  // A missing file made while it is still missing: one that turned up meanwhile is opened.
  if (file == win32::kInvalidHandle && disposition == win32::kCreateNew &&
      win32::GetLastError() == win32::kErrorFileExists) {
    file = CreateOne(lower, access, win32::kOpenExisting);
  }
  if (file == win32::kInvalidHandle) return LastFailure();
  return Take(slot, file);
}

// The temporary name beside `target`: a dot, the name and eight hexadecimal
// digits after a dot, in the name's own folder.
void TemporaryName(const char* target, uint16_t length, uint32_t number, char (&out)[kNameBytes]) {
  uint16_t nameStart = length;
  while (nameStart > 0 && target[nameStart - 1] != '\\' && target[nameStart - 1] != '/' && target[nameStart - 1] != ':') {
    --nameStart;
  }
  uint16_t at = 0;
  for (uint16_t index = 0; index < nameStart; ++index) out[at++] = target[index];
  out[at++] = '.';
  for (uint16_t index = nameStart; index < length; ++index) out[at++] = target[index];
  out[at++] = '.';
  for (int shift = 28; shift >= 0; shift -= 4) out[at++] = "0123456789abcdef"[(number >> shift) & 0xF];
  out[at] = 0;
}

// The create of a file made whole: a name that may not be written is refused
// as an open of it for writing is; then a new temporary file beside it.
FileReply CreateReplacement(const char* name) {
  const int slot = FreeSlot();
  if (slot < 0) return DosFailure(kDosTooManyOpenFiles);
  Replacement& replacement = gReplacements[slot];
  uint16_t length = 0;
  if (!LowerCase(name, replacement.target, length)) return DosFailure(kDosPathNotFound);
  const win32::Handle probe = CreateOne(replacement.target, win32::kGenericWrite, win32::kOpenExisting);
  if (probe != win32::kInvalidHandle) {
    win32::CloseHandle(probe);
  } else if (win32::GetLastError() != win32::kErrorFileNotFound) {
    return LastFailure();
  }
  // A number that differs between processes: where the stack lies. The names
  // are made anew, so a name that is taken only moves on to the next.
  uint32_t number = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&replacement) >> 4) ^
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&probe) >> 4);
  for (int attempt = 0;; ++attempt, ++number) {
    TemporaryName(replacement.target, length, number, replacement.temporary);
    const win32::Handle file =
        CreateOne(replacement.temporary, win32::kGenericRead | win32::kGenericWrite, win32::kCreateNew);
    if (file != win32::kInvalidHandle) return Take(slot, file);
    const uint32_t code = win32::GetLastError();
    if (code != win32::kErrorFileExists || attempt == 100) {
      replacement.temporary[0] = 0;
      return Win32Failure(code);
    }
  }
}

// The close of a file made whole: moved over its name, or deleted when the
// close failed or the run has failed. A failed move is the close's failure.
FileReply CloseReplacement(Replacement& replacement, win32::Handle file) {
  uint32_t failure = 0;
  if (!win32::CloseHandle(file)) failure = win32::GetLastError();
  const bool keep = failure == 0 && !TranscriptHoldsText();
  if (keep && !win32::MoveFileExA(replacement.temporary, replacement.target, win32::kMoveReplaceExisting)) {
    failure = win32::GetLastError();
  }
  if (!keep || failure != 0) win32::DeleteFileA(replacement.temporary);
  replacement.temporary[0] = 0;
  if (failure != 0) return Win32Failure(failure);
  return Succeed(0);
}

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  (void)attribute;  // a normal file
  bool missing = gMissing.set;
  for (uint16_t index = 0; missing && (name[index] != 0 || gMissing.name[index] != 0); ++index) {
    missing = name[index] == gMissing.name[index];
  }
  gMissing.set = false;
  if (missing) return Open(name, gMissing.access, win32::kCreateNew);
  return CreateReplacement(name);
}

FileReply OpenFile(const char* name, uint8_t accessCode) {
  constexpr win32::Dword kAccess[] = {win32::kGenericRead, win32::kGenericWrite,
                                      win32::kGenericRead | win32::kGenericWrite};
  const uint8_t code = accessCode & 0x07;
  if (code >= sizeof kAccess / sizeof kAccess[0]) return DosFailure(kDosInvalidAccessCode);
  const FileReply reply = Open(name, kAccess[code], win32::kOpenExisting);
  gMissing.set = false;
  if (reply.failed && reply.errorCode == 2) {  // file not found: a create of it may follow
    uint16_t length = 0;
    while (name[length] != 0 && length + 1 < kNameBytes) {
      gMissing.name[length] = name[length];
      ++length;
    }
    gMissing.name[length] = 0;
    gMissing.set = name[length] == 0;
    gMissing.access = kAccess[code];
  }
  return reply;
}

FileReply CloseFile(uint16_t handle) {
  const win32::Handle file = Lookup(handle);
  if (file == nullptr) return DosFailure(kDosInvalidHandle);
  gHandles[handle - kFirstHandle] = nullptr;  // the handle is gone whatever the close answers
  Replacement& replacement = gReplacements[handle - kFirstHandle];
  if (replacement.temporary[0] != 0) return CloseReplacement(replacement, file);
  if (!win32::CloseHandle(file)) return LastFailure();
  return Succeed(0);
}

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  const win32::Handle file = Lookup(handle);
  if (file == nullptr) return DosFailure(kDosInvalidHandle);
  uint32_t delivered = 0;
  while (delivered < countBytes) {
    win32::Dword got = 0;
    if (!win32::ReadFile(file, buffer + delivered, countBytes - delivered, &got, nullptr)) return LastFailure();
    if (got == 0) break;  // the end of the file
    delivered += got;
  }
  return Succeed(delivered);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  const win32::Handle file = Lookup(handle);
  if (file == nullptr) return DosFailure(kDosInvalidHandle);
  uint32_t written = 0;
  while (written < countBytes) {
    win32::Dword put = 0;
    if (!win32::WriteFile(file, bytes + written, countBytes - written, &put, nullptr)) {
      const uint32_t code = win32::GetLastError();
      if (!IsDiskFull(code)) return Win32Failure(code);
      written += put;  // a full disk: DOS answers with the count it wrote
      break;
    }
    if (put == 0) break;
    written += put;
  }
  return Succeed(written);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  const win32::Handle file = Lookup(handle);
  if (file == nullptr) return DosFailure(kDosInvalidHandle);
  if (method > kMethodFromEnd) return DosFailure(kDosInvalidFunction);
  // Method 0 takes the distance as unsigned, methods 1 and 2 as signed: the high
  // half of the 64-bit distance is 0 or its sign.
  const bool negative = method != kMethodFromStart && (distance & 0x80000000u) != 0;
  int32_t high = negative ? -1 : 0;
  win32::SetLastError(0);
  const win32::Dword low = win32::SetFilePointer(file, static_cast<int32_t>(distance), &high, method);
  if (low == win32::kInvalidSetFilePointer) {
    const uint32_t code = win32::GetLastError();
    if (code != 0) return Win32Failure(code);
  }
  // A position that 32 bits cannot hold is refused, as on the Linux host:
  // opening a channel moves to the end at once, so a file of 4 GiB or more is
  // refused at its open (access denied).
  if (high != 0) return DosFailure(kDosAccessDenied);
  return Succeed(low);
}

}  // namespace platform
