// The errno table of the host's file requests (errno_answers.h), read as the
// table it comes from. Only POSIX errno values here.
#include "platform/host/errno_answers.h"

#include <errno.h>

#include "frame/handlers.h"

namespace platform {
namespace {

enum class ErrnoAnswer : uint8_t { DosError, CriticalError };
struct ErrnoRow {
  int errnoValue;
  ErrnoAnswer answer;
  uint8_t code;
};

constexpr ErrnoRow kErrnoTable[] = {
    {EACCES, ErrnoAnswer::DosError, kDosAccessDenied},
    {EPERM, ErrnoAnswer::DosError, kDosAccessDenied},
    {EISDIR, ErrnoAnswer::DosError, kDosAccessDenied},   // a directory is not a file
    {ETXTBSY, ErrnoAnswer::DosError, kDosAccessDenied},  // file in use
    {EEXIST, ErrnoAnswer::DosError, kDosAccessDenied},
    {ENOSPC, ErrnoAnswer::DosError, kDosAccessDenied},     // no room for a directory entry
    {EDQUOT, ErrnoAnswer::DosError, kDosAccessDenied},     // no room for a directory entry
    {EOVERFLOW, ErrnoAnswer::DosError, kDosAccessDenied},  // a file too long for 32-bit positions
    {ENOENT, ErrnoAnswer::DosError, kDosFileNotFound},
    {ENOTDIR, ErrnoAnswer::DosError, kDosPathNotFound},
    {ENAMETOOLONG, ErrnoAnswer::DosError, kDosPathNotFound},
    {ELOOP, ErrnoAnswer::DosError, kDosPathNotFound},
    {EMFILE, ErrnoAnswer::DosError, kDosTooManyOpenFiles},
    {ENFILE, ErrnoAnswer::DosError, kDosTooManyOpenFiles},
    {EBADF, ErrnoAnswer::DosError, kDosInvalidHandle},
    {ENOMEM, ErrnoAnswer::DosError, kDosInsufficientMemory},
    {EXDEV, ErrnoAnswer::DosError, kDosNotSameDevice},
    {EINVAL, ErrnoAnswer::DosError, kDosInvalidFunction},
    {EROFS, ErrnoAnswer::CriticalError, kCriticalWriteProtected},
    {ENXIO, ErrnoAnswer::CriticalError, kCriticalDriveNotReady},
    {ENODEV, ErrnoAnswer::CriticalError, kCriticalDriveNotReady},
};

}  // namespace

FileReply FailedWithErrno(int errnoValue, uint8_t ioCriticalCode) {
  if (errnoValue == EIO) {
    CriticalErrorHandler(ioCriticalCode);
    return FailedWith(kDosNoCode);
  }
  for (const ErrnoRow& row : kErrnoTable) {
    if (row.errnoValue != errnoValue) continue;
    if (row.answer == ErrnoAnswer::DosError) return FailedWith(row.code);
    CriticalErrorHandler(row.code);
    return FailedWith(kDosNoCode);
  }
  return FailedWith(kDosNoCode);
}

FileReply FailedWithSystemCode(SystemCode code) {
  if (code == kNameTooLong) return FailedWith(kDosPathNotFound);
  return FailedWithErrno(static_cast<int>(code));
}

}  // namespace platform
