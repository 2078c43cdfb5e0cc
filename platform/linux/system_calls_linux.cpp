// The host's system-call table (platform/host/system_calls.h) filled for
// Linux: the C library's functions, and the program's own system calls where
// they pay. Only Linux here, and the only file of the program that makes a
// system call by hand.
//
// Made by hand, on x86-64 with 64-bit pointers only (not -mx32, whose calls
// and signal sets differ): a name's open, the directory listing and the
// signal mask. A first run then binds neither the C library's open, its
// errno's location nor its syscall, and a daily run no signal-set functions
// (about 2,300 instructions of a first run, docs/performance.md). Each is an
// ordinary function around one `syscall` instruction, so debuggers unwind
// through it. On every other processor they are the C library's.
//
// The entries that every run calls point at the C library's functions
// themselves, which the dynamic loader then binds as it loads the program
// (cheaper than a binding at the first call); the others point at small
// functions of this file, whose calls the loader binds only if they are made.
#include "platform/host/system_calls.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {
namespace {

#if defined(__linux__) && defined(__x86_64__) && defined(__LP64__)
// The kernel's calling convention: the call's number in rax, its arguments in
// rdi, rsi, rdx and r10; the instruction itself overwrites rcx and r11. The
// answer is the call's result, or minus the error number.
long KernelCall(long number, long first, long second, long third, long fourth) {
  register long fourthArgument asm("r10") = fourth;
  long result = number;
  asm volatile("syscall"
               : "+a"(result)
               : "D"(first), "S"(second), "d"(third), "r"(fourthArgument)
               : "rcx", "r11", "memory");
  return result;
}

int OpenName(const char* name, int flags, mode_t mode) {
  return static_cast<int>(KernelCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>(name), flags, mode));
}

long ListDirectory(int directory, void* buffer, size_t bytes) {
  return KernelCall(SYS_getdents64, directory, reinterpret_cast<long>(buffer), static_cast<long>(bytes), 0);
}

// The kernel's signal set is the 64 bits of SignalBits.
int ChangeSignalMask(int how, const SignalBits* signals, SignalBits* before) {
  return static_cast<int>(KernelCall(SYS_rt_sigprocmask, how, reinterpret_cast<long>(signals),
                                     reinterpret_cast<long>(before), sizeof *signals));
}
#else
int OpenName(const char* name, int flags, mode_t mode) {
  const int descriptor = open(name, flags, mode);
  return descriptor >= 0 ? descriptor : -errno;
}

long ListDirectory(int directory, void* buffer, size_t bytes) {
  static_assert(offsetof(struct dirent64, d_reclen) == kListedLengthAt &&
                offsetof(struct dirent64, d_name) == kListedNameAt);
  const ssize_t got = getdents64(directory, buffer, bytes);
  return got >= 0 ? got : -errno;
}

// The C library keeps signals of its own out of every set it is given.
int ChangeSignalMask(int how, const SignalBits* signals, SignalBits* before) {
  sigset_t set, old;
  sigemptyset(&set);
  for (int signal = 1; signal <= 64; ++signal) {
    if ((*signals & SignalBit(signal)) != 0) sigaddset(&set, signal);
  }
  if (sigprocmask(how, &set, &old) != 0) return -errno;
  if (before != nullptr) {
    *before = 0;
    for (int signal = 1; signal <= 64; ++signal) {
      if (sigismember(&old, signal) == 1) *before |= SignalBit(signal);
    }
  }
  return 0;
}
#endif

int Access(const char* name, int mode) { return access(name, mode); }
ssize_t ReadLink(const char* name, char* target, size_t bytes) { return readlink(name, target, bytes); }
int Fstat(int descriptor, struct stat* status) { return fstat(descriptor, status); }
int Fchown(int descriptor, uid_t owner, gid_t group) { return fchown(descriptor, owner, group); }
int Fchmod(int descriptor, mode_t mode) { return fchmod(descriptor, mode); }
int Ftruncate(int descriptor, off_t length) { return ftruncate(descriptor, length); }
int LockFile(int descriptor, int operation) { return flock(descriptor, operation); }
int Ioctl(int descriptor, unsigned long request, int* argument) { return ioctl(descriptor, request, argument); }
int Unlink(const char* name) { return unlink(name); }
ssize_t ListAttributes(int descriptor, char* names, size_t bytes) { return flistxattr(descriptor, names, bytes); }
ssize_t GetAttribute(int descriptor, const char* name, void* value, size_t bytes) {
  return fgetxattr(descriptor, name, value, bytes);
}
int SetAttribute(int descriptor, const char* name, const void* value, size_t bytes, int flags) {
  return fsetxattr(descriptor, name, value, bytes, flags);
}
pid_t ProcessNumber() { return getpid(); }

}  // namespace
}  // namespace platform

using namespace platform;

[[gnu::visibility("default")]] constinit SystemCalls hello_system_calls = {
    .openName = OpenName,
    .listDirectory = ListDirectory,
    .changeSignalMask = ChangeSignalMask,
    .read = read,
    .write = write,
    .lseek = lseek,
    .close = close,
    .access = Access,
    .readlink = ReadLink,
    .fstat = Fstat,
    .fchown = Fchown,
    .fchmod = Fchmod,
    .ftruncate = Ftruncate,
    .flock = LockFile,
    .fsync = fsync,
    .ioctl = Ioctl,
    .rename = rename,
    .unlink = Unlink,
    .flistxattr = ListAttributes,
    .fgetxattr = GetAttribute,
    .fsetxattr = SetAttribute,
    .getrandom = getrandom,
    .getpid = ProcessNumber,
    .sigaction = sigaction,
    .clock_gettime = clock_gettime,
    .localtime_r = localtime_r,
};
