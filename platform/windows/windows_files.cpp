// The DOS file requests over Win32: CreateFileA, ReadFile, WriteFile,
// SetFilePointerEx and CloseHandle. Only Win32 here.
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
#include "frame/bytes.h"
#include "platform/common/display_transcript.h"
#include "platform/platform.h"
#include "platform/windows/shared_file.h"
#include "platform/windows/win32.h"
#include "platform/windows/win32_errors.h"
namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;
constexpr uint16_t kHandleSlots = 15;
constexpr size_t kNameBytes = 512;
constexpr uint16_t kDosTooManyOpenFiles = 4, kDosInvalidHandle = 6, kDosInvalidAccessCode = 12;
constexpr uint16_t kDosPathNotFound = 3, kDosInvalidFunction = 1, kDosAccessDenied = 5;
constexpr uint8_t kMethodFromStart = 0, kMethodFromEnd = 2;

// One DOS handle: its Win32 handle (none while the handle is free) and, for a
// file made whole, the temporary file it writes and the name that file takes at
// its close (`temporary` is empty for an ordinary file).
struct Slot {
  win32::Handle file;
  char temporary[kNameBytes];
  char target[kNameBytes];
};
constinit Slot gSlots[kHandleSlots] = {};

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

// The slot of an open handle, or nullptr.
Slot* Lookup(uint16_t handle) {
  const uint16_t index = static_cast<uint16_t>(handle - kFirstHandle);  // a handle below 5 wraps round
  if (index >= kHandleSlots || gSlots[index].file == nullptr) return nullptr;
  return &gSlots[index];
}

Slot* FreeSlot() {
  for (Slot& slot : gSlots) {
    if (slot.file == nullptr) return &slot;
  }
  return nullptr;
}

FileReply Take(Slot& slot, win32::Handle file) {
  slot.file = file;
  return Succeed(static_cast<uint32_t>(kFirstHandle + (&slot - gSlots)));
}

// `name` in lower case into `lower`, with its length; false when it is too long.
bool LowerCase(const char* name, char* lower, size_t& length) {
  for (length = 0; name[length] != 0; ++length) {
    if (length + 1 >= kNameBytes - 10) return false;  // room for a temporary name's ending
    const char c = name[length];
    lower[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[length] = 0;
  return true;
}

// Opens or creates `name` in a free slot of the table.
FileReply Open(const char* name, win32::Dword access, win32::Dword disposition) {
  Slot* const slot = FreeSlot();
  if (slot == nullptr) return DosFailure(kDosTooManyOpenFiles);
  char lower[kNameBytes];
  size_t length = 0;
  if (!LowerCase(name, lower, length)) return DosFailure(kDosPathNotFound);
  win32::Handle file = OpenShared(lower, access, disposition);
  // A missing file made while it is still missing: one that turned up meanwhile is opened.
  if (file == win32::kInvalidHandle && disposition == win32::kCreateNew &&
      win32::GetLastError() == win32::kErrorFileExists) {
    file = OpenShared(lower, access, win32::kOpenExisting);
  }
  if (file == win32::kInvalidHandle) return LastFailure();
  return Take(*slot, file);
}

// The temporary name beside `target` (`length` bytes): a dot, the name and
// eight hexadecimal digits after a dot, in the name's own folder.
void TemporaryName(const char* target, size_t length, uint32_t number, char* out) {
  size_t nameStart = length;
  while (nameStart > 0 && target[nameStart - 1] != '\\' && target[nameStart - 1] != '/' && target[nameStart - 1] != ':') {
    --nameStart;
  }
  CopyBytes(out, target, nameStart);
  out += nameStart;
  *out++ = '.';
  CopyBytes(out, target + nameStart, length - nameStart);
  out += length - nameStart;
  *out++ = '.';
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = "0123456789abcdef"[(number >> shift) & 0xF];
  *out = 0;
}

// The create of a file made whole: a name that may not be written is refused
// as an open of it for writing is; then a new temporary file beside it.
FileReply CreateReplacement(const char* name) {
  Slot* const slot = FreeSlot();
  if (slot == nullptr) return DosFailure(kDosTooManyOpenFiles);
  size_t length = 0;
  if (!LowerCase(name, slot->target, length)) return DosFailure(kDosPathNotFound);
  const win32::Handle probe = OpenShared(slot->target, win32::kGenericWrite, win32::kOpenExisting);
  if (probe != win32::kInvalidHandle) {
    win32::CloseHandle(probe);
  } else if (win32::GetLastError() != win32::kErrorFileNotFound) {
    return LastFailure();
  }
  // A number that differs between processes: where the stack lies. The names
  // are made anew, so a name that is taken only moves on to the next.
  uint32_t number = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot) >> 4) ^
                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&probe) >> 4);
  for (int attempt = 0;; ++attempt, ++number) {
    TemporaryName(slot->target, length, number, slot->temporary);
    const win32::Handle file =
        OpenShared(slot->temporary, win32::kGenericRead | win32::kGenericWrite, win32::kCreateNew);
    if (file != win32::kInvalidHandle) return Take(*slot, file);
    const uint32_t code = win32::GetLastError();
    if (code != win32::kErrorFileExists || attempt == 100) {
      slot->temporary[0] = 0;
      return Win32Failure(code);
    }
  }
}

// The close of a file made whole: moved over its name, or deleted when the
// close failed or the run has failed. A failed move is the close's failure.
FileReply CloseReplacement(Slot& slot, win32::Handle file) {
  uint32_t failure = 0;
  if (!win32::CloseHandle(file)) failure = win32::GetLastError();
  const bool keep = failure == 0 && !TranscriptHoldsText();
  if (keep && !win32::MoveFileExA(slot.temporary, slot.target, win32::kMoveReplaceExisting)) {
    failure = win32::GetLastError();
  }
  if (!keep || failure != 0) win32::DeleteFileA(slot.temporary);
  slot.temporary[0] = 0;
  if (failure != 0) return Win32Failure(failure);
  return Succeed(0);
}

// Reads or writes up to `countBytes` bytes: as many as the file gives or
// takes, until its end. A write that meets a full disk answers with the bytes
// it wrote, as DOS does.
FileReply Transfer(uint16_t handle, uint8_t* bytes, uint16_t countBytes, bool write) {
  const Slot* const slot = Lookup(handle);
  if (slot == nullptr) return DosFailure(kDosInvalidHandle);
  uint32_t done = 0;
  while (done < countBytes) {
    win32::Dword moved = 0;
    const win32::Bool ok = write ? win32::WriteFile(slot->file, bytes + done, countBytes - done, &moved, nullptr)
                                 : win32::ReadFile(slot->file, bytes + done, countBytes - done, &moved, nullptr);
    if (!ok) {
      const uint32_t code = win32::GetLastError();
      if (!write || !IsDiskFull(code)) return Win32Failure(code);
      done += moved;
      break;
    }
    if (moved == 0) break;  // the end of the file
    done += moved;
  }
  return Succeed(done);
}

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  (void)attribute;  // a normal file
  bool missing = gMissing.set;
  for (size_t index = 0; missing && (name[index] != 0 || gMissing.name[index] != 0); ++index) {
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
    size_t length = 0;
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
  Slot* const slot = Lookup(handle);
  if (slot == nullptr) return DosFailure(kDosInvalidHandle);
  const win32::Handle file = slot->file;
  slot->file = nullptr;  // the handle is gone whatever the close answers
  if (slot->temporary[0] != 0) return CloseReplacement(*slot, file);
  if (!win32::CloseHandle(file)) return LastFailure();
  return Succeed(0);
}

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  return Transfer(handle, buffer, countBytes, false);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  return Transfer(handle, const_cast<uint8_t*>(bytes), countBytes, true);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  const Slot* const slot = Lookup(handle);
  if (slot == nullptr) return DosFailure(kDosInvalidHandle);
  if (method > kMethodFromEnd) return DosFailure(kDosInvalidFunction);
  // Method 0 takes the distance as unsigned, methods 1 and 2 as signed.
  const int64_t move = method == kMethodFromStart ? int64_t{distance} : int64_t{static_cast<int32_t>(distance)};
  int64_t position = 0;
  if (!win32::SetFilePointerEx(slot->file, move, &position, method)) return LastFailure();
  // A position that 32 bits cannot hold is refused, as on the Linux host:
  // opening a channel moves to the end at once, so a file of 4 GiB or more is
  // refused at its open (access denied).
  if (static_cast<uint64_t>(position) >> 32 != 0) return DosFailure(kDosAccessDenied);
  return Succeed(static_cast<uint32_t>(position));
}

}  // namespace platform
