// The host backend's system calls, all of them, in one table of named entries:
// every file, clock and signal request of hello's host backend and of the
// replacement steps that both programs share is made through it. Each kind of
// system fills the table in one file of its own, which the build chooses; for
// Linux that is platform/linux/system_calls_linux.cpp, the one file that also
// makes the system calls that pay to be made by hand.
//
// The table is one object of the program, `hello_system_calls`, exported from
// the executable under that name, so that a library preloaded into the program
// finds it (dlsym) and swaps an entry for its own function, which may fail the
// call and otherwise calls the entry it replaced. The tests' fault library
// fails calls that way (tests/faults/fault_injection.cpp): the same on every
// architecture, whether an entry is the C library's function or the program's
// own system call, with nothing trapped in the kernel and nothing that a
// debugger or an emulator cannot follow. (A trap of the kernel's calls would
// need a filter per architecture and a signal handler that emulators and
// valgrind do not run as the kernel does; symbol interposition alone cannot
// reach the calls the program makes itself.)
//
// Entries named after a C library function behave as it does (-1 and errno on
// failure). The three entries that the program may make itself (openName,
// listDirectory, changeSignalMask) answer minus the errno instead, so that a
// run that meets a missing name never needs the C library's errno.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

struct stat;

namespace platform {

// A set of signals as one word: signal N at bit N - 1, as the kernel keeps it.
using SignalBits = uint64_t;
constexpr SignalBits SignalBit(int signal) { return SignalBits{1} << (signal - 1); }

// The records that listDirectory fills its buffer with, one an entry: each
// says its own length in the 16 bits at kListedLengthAt, and its name begins
// at kListedNameAt, ended with a zero byte (Linux's getdents64 records, after
// a 64-bit inode number and offset; another system's file writes the same).
constexpr size_t kListedLengthAt = 16, kListedNameAt = 19;

struct SystemCalls {
  // A name's open: a descriptor, or minus the errno.
  int (*openName)(const char* name, int flags, mode_t mode);
  // The next entries of the open directory as records (above): the bytes
  // filled, 0 at its end, or minus the errno.
  long (*listDirectory)(int directory, void* buffer, size_t bytes);
  // Changes the signal mask as sigprocmask does (SIG_BLOCK, SIG_SETMASK) and
  // gives the mask before to `before` unless it is null: 0, or minus the errno.
  int (*changeSignalMask)(int how, const SignalBits* signals, SignalBits* before);

  ssize_t (*read)(int descriptor, void* buffer, size_t count);
  ssize_t (*write)(int descriptor, const void* bytes, size_t count);
  off_t (*lseek)(int descriptor, off_t offset, int whence);
  int (*close)(int descriptor);
  int (*access)(const char* name, int mode);
  ssize_t (*readlink)(const char* name, char* target, size_t bytes);
  int (*fstat)(int descriptor, struct stat* status);
  int (*fchown)(int descriptor, uid_t owner, gid_t group);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*ftruncate)(int descriptor, off_t length);
  int (*flock)(int descriptor, int operation);
  int (*fsync)(int descriptor);
  int (*ioctl)(int descriptor, unsigned long request, int* argument);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* name);
  ssize_t (*flistxattr)(int descriptor, char* names, size_t bytes);
  ssize_t (*fgetxattr)(int descriptor, const char* name, void* value, size_t bytes);
  int (*fsetxattr)(int descriptor, const char* name, const void* value, size_t bytes, int flags);
  ssize_t (*getrandom)(void* buffer, size_t bytes, unsigned int flags);
  pid_t (*getpid)();
  int (*sigaction)(int number, const struct sigaction* action, struct sigaction* old);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  struct tm* (*localtime_r)(const time_t* seconds, struct tm* fields);
};

}  // namespace platform

// The table itself. Not const: a preloaded library may change its entries
// before the program starts.
extern "C" platform::SystemCalls hello_system_calls;

namespace platform {
// The host's calls, as its code names them.
inline SystemCalls& System() { return hello_system_calls; }
}  // namespace platform
