// The steps of a file replaced whole on a POSIX system, for both programs
// (platform/common/replacement_system.h). Only POSIX here, with the extended
// attributes that the system has (through which Linux keeps an access control
// list too), every call made through the host's table (system_calls.h).
//
// A call that a signal interrupts is made again, except a close, which has
// released its descriptor even so. Failures answer their errno.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>

#include "platform/common/replacement_system.h"
#include "platform/host/system_calls.h"

namespace platform {
namespace {

constexpr SystemOutcome kDone{};

SystemOutcome FromErrno(int failure) {
  switch (failure) {
    case EEXIST: return SystemOutcome{Answer::Exists, EEXIST};
    case EACCES:
    case EPERM: return SystemOutcome{Answer::Denied, static_cast<SystemCode>(failure)};
    default: return SystemOutcome{Answer::Failed, static_cast<SystemCode>(failure)};
  }
}
SystemOutcome LastFailure() { return FromErrno(errno); }

// A name's open, made again when a signal interrupts it: a descriptor, or
// minus the errno, which a first run's look at a missing note then reads
// without the errno's location.
int OpenWithoutInheriting(const char* name, int flags, mode_t mode) {
  for (;;) {
    const int answer = System().openName(name, flags | O_CLOEXEC, mode);
    if (answer != -EINTR) return answer;
  }
}

// Writes all of `count` bytes; false (errno set) when a write fails or takes
// nothing (a full disk).
bool WriteAll(int descriptor, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t put = System().write(descriptor, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

// The extended attributes of `from` given to `to`; false when one cannot be
// read or set. An attribute that `to` already holds with the same value (a
// security label that every new file gets) is left alone. Called only where
// `from` has some, so that a run whose file has none keeps its stack small.
[[gnu::noinline]] bool CopyAttributes(int from, int to) {
  char names[2048];
  const ssize_t length = System().flistxattr(from, names, sizeof names);
  if (length < 0) return false;
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(strlen(names + at)) + 1) {
    const char* name = names + at;
    char value[2048];
    char present[2048];
    const ssize_t size = System().fgetxattr(from, name, value, sizeof value);
    if (size < 0) return false;
    const ssize_t held = System().fgetxattr(to, name, present, sizeof present);
    if (held == size && memcmp(present, value, static_cast<size_t>(size)) == 0) continue;
    if (System().fsetxattr(to, name, value, static_cast<size_t>(size), 0) != 0) return false;
  }
  return true;
}

// The earlier file, opened again for writing unless LookAt's descriptor is
// still open, and locked whole: a descriptor, or minus the errno. Runs that
// rewrite one file in place at the same time take turns (each waits for the
// lock that the one before holds until its close), so that the last leaves
// its whole file, never the end of a longer one after a shorter; hello-message's
// add takes the same lock. A file system without locks is written all the same.
int EarlierForWriting(Found& earlier, const char* target) {
  int descriptor = static_cast<int>(earlier.open);
  earlier.open = kNoHandle;
  if (descriptor < 0) descriptor = OpenWithoutInheriting(target, O_RDWR | O_NOFOLLOW | O_NOCTTY, 0);
  if (descriptor < 0) return descriptor;
  while (System().flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
  }
  return descriptor;
}

}  // namespace

const SystemCode kNameTooLong = ENAMETOOLONG;

Found LookAt(const char* target) {
  Found found;
  // Reading and writing, as writing the file in place would ask, which a FIFO
  // grants without waiting for a writer or a reader. A file that another
  // process holds a lease on is waited for, as any open of it waits.
  const int descriptor = OpenWithoutInheriting(target, O_RDWR | O_NOFOLLOW | O_NOCTTY, 0);
  if (descriptor < 0) {
    const int failure = -descriptor;
    if (failure == ENOENT) {
      found.standing = Standing::Missing;
    } else if (failure == ELOOP || failure == ENXIO) {
      found.standing = Standing::Entry;  // a symbolic link; a socket
    } else {
      found.standing = Standing::Refused;
      found.refusal = static_cast<SystemCode>(failure);
    }
    return found;
  }
  struct stat status {};
  if (System().fstat(descriptor, &status) != 0) {
    found.standing = Standing::Refused;
    found.refusal = static_cast<SystemCode>(errno);
    System().close(descriptor);
    return found;
  }
  found.standing = S_ISREG(status.st_mode) ? Standing::File : Standing::Device;
  found.open = descriptor;
  found.mode = status.st_mode & 07777;
  found.ownerId = status.st_uid;
  found.groupId = status.st_gid;
  return found;
}

void Forget(Found& found) {
  if (found.open != kNoHandle) System().close(static_cast<int>(found.open));
  found.open = kNoHandle;
}

// The kernel's random bytes, which differ in every run whatever the addresses,
// the clock or the process number; where it has none to give without waiting
// (early in a boot), the process number and where the stack lies.
uint32_t TemporaryNameSeed() {
  uint32_t seed = 0;
  if (System().getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
  const auto place = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&seed));
  return static_cast<uint32_t>(System().getpid()) * 0x01000193u ^ static_cast<uint32_t>(place >> 4) ^
         static_cast<uint32_t>(place >> 36);
}

// A leftover of a run that was killed cannot be told from the file of a run
// still going: leftovers stay (later runs pass over them).
void ClearLeftovers(const char*) {}

bool IsFolderSeparator(char c) { return c == '/'; }

SystemOutcome CreateExclusive(const char* name, const Found& earlier, SystemHandle& handle) {
  // No wider than the earlier file, so a private file stays private while its
  // successor is written; the umask narrows it further, and TakeOver sets the
  // earlier mode exactly.
  const mode_t mode = earlier.standing == Standing::File ? (earlier.mode & 0777) : 0666;
  const int descriptor = OpenWithoutInheriting(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  if (descriptor < 0) return FromErrno(-descriptor);
  handle = descriptor;
  return kDone;
}

SystemOutcome TakeOver(const Found& earlier, SystemHandle handle) {
  const int descriptor = static_cast<int>(handle);
  struct stat fresh {};
  if (System().fstat(descriptor, &fresh) != 0) return LastFailure();
  const bool otherOwner = fresh.st_uid != earlier.ownerId, otherGroup = fresh.st_gid != earlier.groupId;
  if (otherOwner || otherGroup) {
    // Only a process that may give files away gives the new file to another
    // owner; one that may not rewrites the earlier file in place instead.
    if (System().fchown(descriptor, otherOwner ? earlier.ownerId : static_cast<uid_t>(-1),
                        otherGroup ? earlier.groupId : static_cast<gid_t>(-1)) != 0) {
      return SystemOutcome{Answer::Denied, static_cast<SystemCode>(errno)};
    }
  }
  const ssize_t attributes = System().flistxattr(static_cast<int>(earlier.open), nullptr, 0);
  if (attributes > 0 && !CopyAttributes(static_cast<int>(earlier.open), descriptor)) {
    return SystemOutcome{Answer::Denied, static_cast<SystemCode>(errno)};
  }
  if (attributes < 0 && errno != ENOTSUP && errno != ENOSYS) {
    return SystemOutcome{Answer::Denied, static_cast<SystemCode>(errno)};
  }
  // A change of owner clears the set-user and set-group bits, so the mode is set after it.
  const bool otherMode = (fresh.st_mode & 07777) != earlier.mode;
  if ((otherOwner || otherGroup || otherMode) && System().fchmod(descriptor, earlier.mode) != 0) {
    return SystemOutcome{Answer::Denied, static_cast<SystemCode>(errno)};
  }
  return kDone;
}

SystemOutcome Flush(SystemHandle handle) {
  for (;;) {
    if (System().fsync(static_cast<int>(handle)) == 0) return kDone;
    if (errno == EINTR) continue;
    // A file system that keeps nothing on a disk (a pipe's, some special ones) has nothing to flush.
    if (errno == EINVAL || errno == EROFS) return kDone;
    return LastFailure();
  }
}

SystemOutcome Close(SystemHandle handle) {
  if (System().close(static_cast<int>(handle)) != 0 && errno != EINTR) return LastFailure();
  return kDone;
}

SystemOutcome MoveOver(const char* from, const char* to, const Found&) {
  if (System().rename(from, to) != 0) return LastFailure();
  return kDone;
}

void PauseBeforeRetry(int) {}  // a rename is never held up by a reader

void Remove(const char* name) { System().unlink(name); }

void FlushFolderOf(const char* target) {
  // The folder's part of the name, found by the program's own loop: the C
  // library's search would be one more function for a first run to bind.
  char folder[kReplacementNameBytes];
  size_t slash = 0;
  bool any = false;
  for (size_t at = 0; target[at] != 0; ++at) {
    if (target[at] == '/') {
      slash = at;
      any = true;
    }
  }
  if (!any) {
    memcpy(folder, ".", 2);
  } else {
    const size_t length = slash == 0 ? 1 : slash;  // "/name": the root
    memcpy(folder, target, length);
    folder[length] = 0;
  }
  // A folder that this process may write but not read cannot be flushed by it.
  const int directory = OpenWithoutInheriting(folder, O_RDONLY | O_DIRECTORY, 0);
  if (directory < 0) return;
  Flush(directory);
  System().close(directory);
}

SystemOutcome OpenInPlace(Found& earlier, const char* target, SystemHandle& handle) {
  const int descriptor = EarlierForWriting(earlier, target);
  if (descriptor < 0) return FromErrno(-descriptor);
  if (System().ftruncate(descriptor, 0) != 0) {
    const SystemOutcome failed = LastFailure();
    System().close(descriptor);
    return failed;
  }
  handle = descriptor;
  return kDone;
}

SystemOutcome CopyInPlace(const char* from, Found& earlier, const char* target) {
  const int source = OpenWithoutInheriting(from, O_RDONLY, 0);
  if (source < 0) return FromErrno(-source);
  const int destination = EarlierForWriting(earlier, target);
  SystemOutcome copied{};
  if (destination < 0) {
    copied = FromErrno(-destination);
  } else if (System().ftruncate(destination, 0) != 0) {
    copied = LastFailure();
  }
  char block[4096];
  while (copied.done()) {
    const ssize_t got = System().read(source, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) copied = LastFailure();
    if (got <= 0) break;
    if (!WriteAll(destination, block, static_cast<size_t>(got))) copied = LastFailure();
  }
  if (copied.done()) copied = Flush(destination);
  System().close(source);
  if (destination >= 0) {
    const SystemOutcome closed = Close(destination);
    if (copied.done()) copied = closed;
  }
  return copied;
}

SystemOutcome OpenDevice(Found& found, const char* target, SystemHandle& handle) {
  // LookAt's descriptor reads as well, and a FIFO that this process reads
  // itself would take the bytes away unseen: it is closed first.
  Forget(found);
  // For writing only, and without waiting: a FIFO that no process reads
  // answers ENXIO at once. Its writes may then wait for a reader that is slow.
  const int descriptor = OpenWithoutInheriting(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0);
  if (descriptor < 0) return FromErrno(-descriptor);
  int blocking = 0;
  System().ioctl(descriptor, FIONBIO, &blocking);
  handle = descriptor;
  return kDone;
}

}  // namespace platform
