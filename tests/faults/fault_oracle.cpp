// The fault sweep's oracle (fault_oracle.h), read as the tables it comes from.
#include "tests/faults/fault_oracle.h"

#include <errno.h>

#include "platform/dos_codes.h"
#include "tests/support/error_tables.h"

namespace faults {
namespace {

// The host's answer to each errno: a DOS error code, or a critical-error code
// (EIO is a read fault when reading, a write fault when writing, a general
// failure elsewhere). An errno not listed is DOS's code 0.
struct HostAnswer {
  bool critical = false;
  unsigned code = 0;
};
using namespace platform;
const std::map<int, HostAnswer> kHostAnswers = {
    {EACCES, {false, kDosAccessDenied}},       {EPERM, {false, kDosAccessDenied}},
    {EOVERFLOW, {false, kDosAccessDenied}},  // too long for 32-bit positions
    {EISDIR, {false, kDosAccessDenied}},       {ETXTBSY, {false, kDosAccessDenied}},
    {EEXIST, {false, kDosAccessDenied}},       {ENOSPC, {false, kDosAccessDenied}},  // no room for a directory entry
    {EDQUOT, {false, kDosAccessDenied}},                                             // no room for a directory entry
    {ENOENT, {false, kDosFileNotFound}},       {ENOTDIR, {false, kDosPathNotFound}},
    {ENAMETOOLONG, {false, kDosPathNotFound}}, {ELOOP, {false, kDosPathNotFound}},
    {EMFILE, {false, kDosTooManyOpenFiles}},   {ENFILE, {false, kDosTooManyOpenFiles}},
    {EBADF, {false, kDosInvalidHandle}},       {ENOMEM, {false, kDosInsufficientMemory}},
    {EXDEV, {false, kDosNotSameDevice}},       {EINVAL, {false, kDosInvalidFunction}},
    {EROFS, {true, kCriticalWriteProtected}},  {ENXIO, {true, kCriticalDriveNotReady}},
    {ENODEV, {true, kCriticalDriveNotReady}},
};

}  // namespace

// ENOENT from open is how a missing file shows, and the folders of the sweep
// have those for real. The table's other entries (fchown, fchmod, ftruncate,
// flock, ioctl, unlink, fgetxattr, fsetxattr, getpid) serve a file of another owner,
// one with attributes, a device or an earlier failure, which a run with one
// fault in these folders never meets: the replacement cases
// (tests/support/replacement_cases.h) make those ways.
const std::vector<FunctionRow> kFunctions = {
    {"open", {EACCES,       EDQUOT, EEXIST, EFAULT, EFBIG,  EINTR,   EINVAL, EIO,       EISDIR, ELOOP, EMFILE,
              ENAMETOOLONG, ENFILE, ENODEV, ENOMEM, ENOSPC, ENOTDIR, ENXIO,  EOVERFLOW, EPERM,  EROFS, ETXTBSY}},
    {"read", {EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR}},
    {"write", {EAGAIN, EBADF, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM, EPIPE}},
    {"lseek", {EBADF, EINVAL, ENXIO, EOVERFLOW, ESPIPE}},
    {"close", {EBADF, EDQUOT, EINTR, EIO, ENOSPC}},
    {"opendir", {EACCES, EBADF, EIO, EMFILE, ENFILE, ENOENT, ENOMEM, ENOTDIR}},
    {"readdir", {EBADF, EINTR, EINVAL, EIO, ENOENT, ENOTDIR}},
    {"closedir", {EBADF, EINTR, EIO}},
    {"readlink", {EACCES, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR}},
    {"access", {EACCES, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR}},
    {"clock_gettime", {EFAULT, EINVAL}},
    {"localtime_r", {EOVERFLOW}},
    {"sigaction", {EFAULT, EINVAL}},
    {"sigprocmask", {EFAULT, EINVAL}},
    {"fstat", {EBADF, EFAULT, EIO, ENOMEM, EOVERFLOW}},
    {"flistxattr", {EBADF, EIO, ENOTSUP, ERANGE}},
    {"getrandom", {EAGAIN, EFAULT, EINTR, EINVAL, ENOSYS}},
    {"fsync", {EBADF, EDQUOT, EINTR, EINVAL, EIO, ENOSPC, EROFS}},
    {"rename", {EACCES, EBUSY, EIO, EISDIR, ENOSPC, EPERM, EROFS, EXDEV}},
};

int ErrorNumber(const std::string& function, int errnoValue) {
  // A write that the disk cannot take is a short write: disk full.
  if (function == "write" && (errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG)) return kDiskFull;
  // A directory that is gone cannot be listed: its path is not found.
  if ((function == "opendir" || function == "readdir") && errnoValue == ENOENT) return kPathNotFound;
  // A link whose target's folder cannot be looked at leads nowhere.
  if (function == "access") return kPathNotFound;
  // A clock that cannot be read is a fault of its device.
  if (function == "clock_gettime" || function == "localtime_r") return kDeviceFault;
  if (errnoValue == EIO) {
    const unsigned code = function == "read"    ? kCriticalReadFault
                          : function == "write" ? kCriticalWriteFault
                                                : kCriticalGeneralFailure;
    return expected::CriticalErrorNumber(code);
  }
  const auto answer = kHostAnswers.find(errnoValue);
  if (answer == kHostAnswers.end()) return expected::DosErrorNumber(kDosNoCode);
  return answer->second.critical ? expected::CriticalErrorNumber(answer->second.code)
                                 : expected::DosErrorNumber(answer->second.code);
}

Effect EffectOf(const std::string& function, int errnoValue, unsigned long call, const NoteCalls& note) {
  if (errnoValue == EINTR) return Effect::Unchanged;  // made again
  // The flush of a new note's folder comes after the move: the note is in
  // place whatever it meets.
  if (function == "opendir" && call == note.folderFlush) return Effect::Unchanged;
  if (function == "fsync" && call == 2 && note.folderFlush != 0) return Effect::Unchanged;
  // A system that keeps nothing on a disk has nothing to flush.
  if (function == "fsync" && (errnoValue == EINVAL || errnoValue == EROFS)) return Effect::Unchanged;
  // A move that is refused rewrites an earlier note in place.
  if (function == "rename" && note.noteIsFile && (errnoValue == EACCES || errnoValue == EPERM)) {
    return Effect::Unchanged;
  }
  // readlink only tells "file not found" from "path not found", and the links
  // below lead to folders that exist; a listing that cannot be closed is over;
  // the break keys are only caught during the run; a mask that cannot be held
  // leaves the note to be made unguarded, one that cannot be given back holds
  // the signals to the end; attributes that cannot be listed make the earlier
  // note be rewritten in place; the kernel's random bytes have a stand-in.
  if (function == "readlink" || function == "closedir" || function == "sigaction" || function == "sigprocmask" ||
      function == "flistxattr" || function == "getrandom") {
    return Effect::Unchanged;
  }
  // The message file is never written, and a look at the note's name writes
  // nothing: their closes are not reported; the note's, the last, is.
  if (function == "close" && call != note.noteClose) return Effect::Unchanged;
  // A file pointer that a pipe lacks (position 0), and a pipe with nothing to
  // read, which reads as the end of the file.
  if (function == "lseek" && errnoValue == ESPIPE) return Effect::SomeNote;
  if (function == "read" && errnoValue == EAGAIN) return Effect::SomeNote;
  if (function == "open" && (errnoValue == ELOOP || errnoValue == ENXIO || errnoValue == EEXIST ||
                             errnoValue == EACCES || errnoValue == EPERM)) {
    return Effect::UnchangedOrFails;
  }
  return Effect::Fails;
}

// The clock is fixed in the evening, so the greeting is the evening line.
const std::map<std::string, std::set<int>> kPlaces = {
    {"open", {kOpenMessage, kCreateNote}},
    {"opendir", {kOpenMessage, kCreateNote}},
    {"readdir", {kOpenMessage, kCreateNote}},
    {"access", {kOpenMessage, kCreateNote}},
    {"lseek", {kOpenMessage, kFileLength, kReadRecord, kCreateNote}},
    {"read", {kReadRecord}},
    {"write", {std::begin(kNoteWrites), std::end(kNoteWrites)}},
    {"close", {kCloseNote}},
    {"fstat", {kCreateNote}},
    {"fsync", {kCloseNote}},
    {"rename", {kCloseNote}},
    {"clock_gettime", {148, 156}},
    {"localtime_r", {148}},
};

}  // namespace faults
