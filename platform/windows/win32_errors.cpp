// The Win32 error codes in DOS terms. No Win32 call here.
#include "platform/windows/win32_errors.h"

#include "frame/handlers.h"

namespace platform {
namespace {

constexpr uint32_t kDiskFull = 112, kHandleDiskFull = 39, kDirectoryNameInvalid = 267;
constexpr uint32_t kFirstCriticalError = 19, kLastCriticalError = 31;

}  // namespace

FileReply Win32Failure(uint32_t code) {
  FileReply reply = FailedWith(kDosNoCode);
  if (code >= 1 && code < kFirstCriticalError) {
    reply.errorCode = static_cast<uint16_t>(code);  // DOS's own error codes
  } else if (code >= kFirstCriticalError && code <= kLastCriticalError) {
    // write-protected (0) to general failure (12)
    CriticalErrorHandler(static_cast<uint16_t>(code - kFirstCriticalError));
  } else if (code == 32 || code == 33 || IsDiskFull(code)) {
    reply.errorCode = kDosAccessDenied;  // sharing and lock violations, no room on the disk
  } else if (code == kDirectoryNameInvalid) {
    // A part of the path that is not a directory (met through a symbolic link):
    // path not found, as DOS and the Linux host answer it.
    reply.errorCode = kDosPathNotFound;
  }
  return reply;  // otherwise 0: no DOS code says it better
}

bool IsDiskFull(uint32_t code) { return code == kDiskFull || code == kHandleDiskFull; }

}  // namespace platform
