// The Win32 error table. No Win32 call here.
#include "platform/windows/win32_errors.h"

#include "frame/handlers.h"

namespace platform {
namespace {

enum class Answer : uint8_t { PassedOn, CriticalError, DosError };
struct Win32Row {
  uint32_t first;
  uint32_t last;
  Answer answer;
  uint8_t code;  // the DOS code (DosError), or the critical-error code of `first`
};

constexpr uint32_t kDiskFull = 112, kHandleDiskFull = 39, kDirectoryNameInvalid = 267;

constexpr Win32Row kWin32Table[] = {
    {1, 18, Answer::PassedOn, 0},                      // DOS's own error codes
    {19, 31, Answer::CriticalError, 0},                // write-protected (0) to general failure (12)
    {32, 33, Answer::DosError, 5},                     // sharing and lock violations: access denied
    {kHandleDiskFull, kHandleDiskFull, Answer::DosError, 5},  // no room on the disk
    {kDiskFull, kDiskFull, Answer::DosError, 5},       // no room on the disk
    // A part of the path that is not a directory (met through a symbolic link):
    // path not found, as DOS and the Linux host answer it.
    {kDirectoryNameInvalid, kDirectoryNameInvalid, Answer::DosError, 3},
};

}  // namespace

FileReply Win32Failure(uint32_t code) {
  FileReply reply;
  reply.failed = true;
  for (const Win32Row& row : kWin32Table) {
    if (code < row.first || code > row.last) continue;
    switch (row.answer) {
      case Answer::PassedOn: reply.errorCode = static_cast<uint16_t>(code); break;
      case Answer::CriticalError: CriticalErrorHandler(static_cast<uint16_t>(row.code + code - row.first)); break;
      case Answer::DosError: reply.errorCode = row.code; break;
    }
    return reply;
  }
  reply.errorCode = 0;  // no DOS code says it better
  return reply;
}

bool IsDiskFull(uint32_t code) { return code == kDiskFull || code == kHandleDiskFull; }

}  // namespace platform
