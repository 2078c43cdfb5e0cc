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

// Opens or creates `name` in a free slot of the table.
FileReply Open(const char* name, win32::Dword access, win32::Dword disposition) {
  uint16_t slot = 0;
  while (slot < kHandleSlots && gHandles[slot] != nullptr) ++slot;
  if (slot == kHandleSlots) return DosFailure(kDosTooManyOpenFiles);
  char lower[kNameBytes];
  uint16_t length = 0;
  for (; name[length] != 0; ++length) {
    if (length + 1 >= kNameBytes) return DosFailure(kDosPathNotFound);
    const char c = name[length];
    lower[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower[length] = 0;
  const win32::Handle file = win32::CreateFileA(lower, access, win32::kShareRead | win32::kShareWrite, nullptr,
                                                disposition, win32::kAttributeNormal, nullptr);
  if (file == win32::kInvalidHandle) return LastFailure();
  gHandles[slot] = file;
  return Succeed(kFirstHandle + slot);
}

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  (void)attribute;  // a normal file
  return Open(name, win32::kGenericRead | win32::kGenericWrite, win32::kCreateAlways);
}

FileReply OpenFile(const char* name, uint8_t accessCode) {
  constexpr win32::Dword kAccess[] = {win32::kGenericRead, win32::kGenericWrite,
                                      win32::kGenericRead | win32::kGenericWrite};
  const uint8_t code = accessCode & 0x07;
  if (code >= sizeof kAccess / sizeof kAccess[0]) return DosFailure(kDosInvalidAccessCode);
  return Open(name, kAccess[code], win32::kOpenExisting);
}

FileReply CloseFile(uint16_t handle) {
  const win32::Handle file = Lookup(handle);
  if (file == nullptr) return DosFailure(kDosInvalidHandle);
  gHandles[handle - kFirstHandle] = nullptr;  // the handle is gone whatever the close answers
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
