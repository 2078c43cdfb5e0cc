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
// As on the Linux host, a create makes its file whole or not at all, by the
// rules of platform/common/file_replacement.h, and the close keeps it unless
// the run has failed. A create that follows an open of the same name which
// found nothing makes that file only while it is missing.
#include "frame/bytes.h"
#include "platform/common/replacement_slots.h"
#include "platform/platform.h"
#include "platform/windows/shared_file.h"
#include "platform/windows/win32.h"
#include "platform/windows/win32_errors.h"
namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;
constexpr uint16_t kHandleSlots = 15;
constexpr size_t kNameBytes = 512;
constexpr uint8_t kMethodFromStart = 0, kMethodFromEnd = 2;

// One DOS handle: its Win32 handle (none while the handle is free) and, for a
// file made whole, its slot among those.
struct Slot {
  win32::Handle file;
  ReplacementSlot* replacement;
};
constinit Slot gSlots[kHandleSlots] = {};
constinit ReplacementSlots gReplacements;

// The name of the last open that found no file, and the access it asked for.
// Constant-initialised, as every object of hello.exe must be: nothing runs
// constructors before the entry point.
struct MissingAfterOpen {
  bool set = false;
  win32::Dword access = 0;
  char name[kNameBytes] = {};
};
constinit MissingAfterOpen gMissing;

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
  return SucceededWith(static_cast<uint32_t>(kFirstHandle + (&slot - gSlots)));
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
  if (slot == nullptr) return FailedWith(kDosTooManyOpenFiles);
  char lower[kNameBytes];
  size_t length = 0;
  if (!LowerCase(name, lower, length)) return FailedWith(kDosPathNotFound);
  win32::Handle file = OpenShared(lower, access, disposition);
  // A missing file made while it is still missing: one that turned up meanwhile is opened.
  if (file == win32::kInvalidHandle && disposition == win32::kCreateNew &&
      win32::GetLastError() == win32::kErrorFileExists) {
    file = OpenShared(lower, access, win32::kOpenExisting);
  }
  if (file == win32::kInvalidHandle) return LastFailure();
  return Take(*slot, file);
}

// The create of a file made whole: the name in lower case, then the new file begun.
FileReply CreateReplacement(const char* name) {
  Slot* const slot = FreeSlot();
  ReplacementSlot* const replacement = gReplacements.Free();
  if (slot == nullptr || replacement == nullptr) return FailedWith(kDosTooManyOpenFiles);
  size_t length = 0;
  char lower[kNameBytes];
  if (!LowerCase(name, lower, length)) return FailedWith(kDosPathNotFound);
  const SystemOutcome begun = replacement->file.Begin(lower);
  if (!begun.done()) return Win32Failure(begun.code);
  slot->replacement = replacement;
  return Take(*slot, reinterpret_cast<win32::Handle>(replacement->file.handle()));
}

// Reads or writes up to `countBytes` bytes: as many as the file gives or
// takes, until its end. A write that meets a full disk answers with the bytes
// it wrote, as DOS does.
FileReply Transfer(uint16_t handle, uint8_t* bytes, uint16_t countBytes, bool write) {
  const Slot* const slot = Lookup(handle);
  if (slot == nullptr) return FailedWith(kDosInvalidHandle);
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
  return SucceededWith(done);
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
  if (code >= sizeof kAccess / sizeof kAccess[0]) return FailedWith(kDosInvalidAccessCode);
  const FileReply reply = Open(name, kAccess[code], win32::kOpenExisting);
  gMissing.set = false;
  if (reply.failed && reply.errorCode == kDosFileNotFound) {  // a create of it may follow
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
  if (slot == nullptr) return FailedWith(kDosInvalidHandle);
  const win32::Handle file = slot->file;
  ReplacementSlot* const replacement = slot->replacement;
  slot->file = nullptr;  // the handle is gone whatever the close answers
  slot->replacement = nullptr;
  if (replacement != nullptr) {
    const SystemOutcome closed = gReplacements.Close(*replacement);
    return closed.done() ? SucceededWith(0) : Win32Failure(closed.code);
  }
  if (!win32::CloseHandle(file)) return LastFailure();
  return SucceededWith(0);
}

void DiscardFilesBeingMade() { gReplacements.DiscardAll(); }

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  return Transfer(handle, buffer, countBytes, false);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  return Transfer(handle, const_cast<uint8_t*>(bytes), countBytes, true);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  const Slot* const slot = Lookup(handle);
  if (slot == nullptr) return FailedWith(kDosInvalidHandle);
  if (method > kMethodFromEnd) return FailedWith(kDosInvalidFunction);
  // Method 0 takes the distance as unsigned, methods 1 and 2 as signed.
  const int64_t move = method == kMethodFromStart ? int64_t{distance} : int64_t{static_cast<int32_t>(distance)};
  int64_t position = 0;
  if (!win32::SetFilePointerEx(slot->file, move, &position, method)) return LastFailure();
  // A position that 32 bits cannot hold is refused, as on the Linux host:
  // opening a channel moves to the end at once, so a file of 4 GiB or more is
  // refused at its open (access denied).
  if (static_cast<uint64_t>(position) >> 32 != 0) return FailedWith(kDosAccessDenied);
  return SucceededWith(static_cast<uint32_t>(position));
}

}  // namespace platform
