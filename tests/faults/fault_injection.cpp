// A library preloaded into the program by the fault sweep: it fails the Nth
// call that the program makes of one system function with a chosen errno,
// and fixes the clock that the program reads.
//
// The program makes every call through its table of system calls
// (platform/host/system_calls.h), which it exports under the name
// hello_system_calls. When a fault, a signal, a short count or a fixed clock
// is asked for, this library's constructor finds the table and swaps each
// entry for a function of its own that counts the call, fails the chosen one
// and otherwise calls the entry it replaced: the same on every architecture,
// whether the entry is the C library's function or the program's own system
// call (a name's open, the directory listing, the signal mask).
//
// A program may also call the C library itself (hello-message's own file
// layer does): this library's definitions of those functions count the calls
// that return into the program's code, and only while no call through the
// table is under way, so that no call counts twice. Calls of the dynamic
// loader, of the C library itself and of other preloaded libraries pass
// through uncounted and unchanged.
//
// Set in the environment:
//   FAULT_FUNCTION  the function to fail ("open", "read", ...; see kNames).
//                   A directory listing is "opendir" (an open of a directory),
//                   "readdir" (the table's listDirectory) and "closedir" (the
//                   close of a descriptor opened as a directory); the signal
//                   mask is "sigprocmask" (the table's changeSignalMask).
//   FAULT_CALL      the number of the program's call of it that fails, from 1
//   FAULT_ONWARD    when set: that call and every later one of the function
//                   fail, as a state that lasts (every name taken, a disk gone)
//   FAULT_ERRNO     the errno that call gives
//   FAULT_MARK      a file made when the fault is given, so that a sweep knows
//                   the run made that call
//   FAULT_CLOCK     seconds since 1970: what every CLOCK_REALTIME reading of the
//                   program gives
//   FAULT_ANSWER    for "read", "pread" and "write": instead of failing, the chosen call
//                   and every later one of that function on the same descriptor
//                   moves at most this many bytes and answers their count (0:
//                   nothing moves), as a file or device that stays full or slow
//                   answers; errno is still set to FAULT_ERRNO, a stale value
//                   that the program must not go by
// and, apart from the failures, to end the run at a chosen moment:
//   SIGNAL_FUNCTION the function before whose Nth call a signal is raised
//   SIGNAL_CALL     that N, from 1, counted apart from FAULT_CALL
//   SIGNAL_NUMBER   the signal raised (SIGTERM, SIGKILL, ...), at the process
//   SIGNAL_WRITE_TO in place of a function and a call: the beginning of a
//                   file's own name (the last part of its path); the signal is
//                   raised before each write of one byte or more to a file so
//                   named, whoever makes it (the program, or wine's own code
//                   for the Windows program)
// and, to make a full disk without mounting one:
//   FULL_FOLDER     a folder whose disk is full: every write of one byte or
//                   more to a file in it answers ENOSPC and writes nothing,
//                   whoever makes it (the program, or wine's own code for the
//                   Windows program)
// and, to make a slow disk:
//   PAUSE_WRITE_TO  the beginning of a file's own name: each write of one byte
//                   or more to a file so named waits PAUSE_MILLISECONDS first,
//                   whoever makes it
// A failed close still releases its descriptor, as Linux's does.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/host/system_calls.h"

namespace {

enum Function : uint8_t {
  kOpen,
  kRead,
  kWrite,
  kLseek,
  kClose,
  kOpendir,
  kReaddir,
  kClosedir,
  kReadlink,
  kAccess,
  kClockGettime,
  kLocaltimeR,
  kSigaction,
  kRename,
  kSigprocmask,
  kFstat,
  kFchown,
  kFchmod,
  kFtruncate,
  kFsync,
  kIoctl,
  kUnlink,
  kFlistxattr,
  kFgetxattr,
  kFsetxattr,
  kGetrandom,
  kGetpid,
  kFlock,
  kPread,
  kFunctionCount,
};
constexpr const char* kNames[kFunctionCount] = {
    "open",      "read",      "write",         "lseek",       "close",     "opendir", "readdir",     "closedir",
    "readlink",  "access",    "clock_gettime", "localtime_r", "sigaction", "rename",  "sigprocmask", "fstat",
    "fchown",    "fchmod",    "ftruncate",     "fsync",       "ioctl",     "unlink",  "flistxattr",  "fgetxattr",
    "fsetxattr", "getrandom", "getpid",        "flock",       "pread",
};

struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};

struct Settings {
  bool ready = false;
  int function = -1;
  unsigned long call = 0;
  bool onward = false;  // FAULT_ONWARD: every call from `call` on fails
  int errnoValue = 0;
  const char* mark = nullptr;
  bool clockFixed = false;
  time_t clockSeconds = 0;
  CodeRange program[8];
  int programRanges = 0;
  unsigned long calls[kFunctionCount] = {};
};
Settings gSettings;

int FunctionNamed(const char* name) {
  for (int function = 0; function < kFunctionCount; ++function) {
    if (strcmp(name, kNames[function]) == 0) return function;
  }
  return -1;
}

template <typename Pointer>
Pointer Next(const char* name) {
  return reinterpret_cast<Pointer>(dlsym(RTLD_NEXT, name));
}

// The same for a function whose name the C library's headers may change: on a
// 32-bit machine built with 64-bit file positions and times they declare open,
// lseek, clock_gettime and localtime_r under the names of their 64-bit forms
// (open64, lseek64, __clock_gettime64, ...), so this library's own definition
// carries that name, and the next definition is looked up under it; the plain
// name would find the 32-bit form, which takes other arguments.
template <typename Pointer>
Pointer Next(Pointer ours, const char* name) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(ours), &info) != 0 && info.dli_sname != nullptr) name = info.dli_sname;
  return Next<Pointer>(name);
}

using OpenPointer = int (*)(const char*, int, ...);
using ClosePointer = int (*)(int);
OpenPointer RealOpen() {
  static const OpenPointer real = Next<OpenPointer>(&open, "open");
  return real;
}
ClosePointer RealClose() {
  static const ClosePointer real = Next<ClosePointer>("close");
  return real;
}

// The executable segments of the program: the first object that the loader lists.
int NoteProgram(dl_phdr_info* info, size_t, void*) {
  for (int index = 0; index < info->dlpi_phnum && gSettings.programRanges < 8; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
    const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    gSettings.program[gSettings.programRanges++] = CodeRange{begin, begin + header.p_memsz};
  }
  return 1;  // the program alone
}

// ------------------------------------------------------------ a signal at a call
// Ending the run from outside at a chosen moment: just before the program's
// Nth call of one function, the process sends itself a signal.
struct SignalSettings {
  int function = -1;
  unsigned long call = 0;
  int number = 0;
  unsigned long calls[kFunctionCount] = {};
  const char* writtenName = nullptr;  // SIGNAL_WRITE_TO
};
SignalSettings gSignal;

void ReadSignalSettings() {
  if (const char* name = getenv("SIGNAL_FUNCTION")) gSignal.function = FunctionNamed(name);
  if (const char* call = getenv("SIGNAL_CALL")) gSignal.call = strtoul(call, nullptr, 10);
  if (const char* number = getenv("SIGNAL_NUMBER")) gSignal.number = static_cast<int>(strtol(number, nullptr, 10));
  gSignal.writtenName = getenv("SIGNAL_WRITE_TO");
}

// Counts a call of the program for the signal and raises it at the chosen one.
void SignalBeforeCall(Function function) {
  if (gSignal.function < 0) return;
  if (function != gSignal.function || ++gSignal.calls[function] != gSignal.call) return;
  if (gSettings.mark != nullptr) {
    const int descriptor = RealOpen()(gSettings.mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) RealClose()(descriptor);
  }
  kill(getpid(), gSignal.number);
}

// ------------------------------------------------------------ a full disk
struct FullFolder {
  bool set = false;
  dev_t device = 0;
  ino_t node = 0;
};
FullFolder gFullFolder;

void ReadFullFolder() {
  struct stat folder {};
  if (const char* path = getenv("FULL_FOLDER"); path != nullptr && stat(path, &folder) == 0) {
    gFullFolder = FullFolder{true, folder.st_dev, folder.st_ino};
  }
}

// The path of the plain file open at `descriptor`, from /proc, and where its
// last part begins; nullptr when it is no plain file.
char* FilePath(int descriptor, char (&path)[4096]) {
  static const auto realReadlink = Next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  struct stat file {};
  if (fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) return nullptr;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = realReadlink(link, path, sizeof path - 1);
  if (length <= 0) return nullptr;
  path[length] = 0;
  char* const last = strrchr(path, '/');
  return last == nullptr ? nullptr : last + 1;
}

// Whether `descriptor` is a file open in the full folder: its path without
// its last part is that folder.
bool OnFullDisk(int descriptor) {
  char path[4096];
  char* const name = gFullFolder.set ? FilePath(descriptor, path) : nullptr;
  if (name == nullptr) return false;
  char* const slash = name - 1;
  *(slash == path ? name : slash) = 0;  // "/name": the root
  struct stat folder {};
  return stat(path, &folder) == 0 && folder.st_dev == gFullFolder.device && folder.st_ino == gFullFolder.node;
}

// Whether `descriptor` is a plain file whose own name begins with `beginning`.
bool NameBegins(int descriptor, const char* beginning) {
  char path[4096];
  const char* const name = beginning != nullptr ? FilePath(descriptor, path) : nullptr;
  return name != nullptr && strncmp(name, beginning, strlen(beginning)) == 0;
}

// PAUSE_WRITE_TO and PAUSE_MILLISECONDS.
struct SlowWrites {
  const char* name = nullptr;
  long milliseconds = 0;
};
SlowWrites gSlowWrites;

__attribute__((constructor)) void ReadSlowWrites() {
  gSlowWrites.name = getenv("PAUSE_WRITE_TO");
  if (const char* milliseconds = getenv("PAUSE_MILLISECONDS"))
    gSlowWrites.milliseconds = strtol(milliseconds, nullptr, 10);
}

// What a write of one byte or more meets before it is made: the signal of
// SIGNAL_WRITE_TO, the pause of PAUSE_WRITE_TO.
void BeforeWriting(int descriptor) {
  if (NameBegins(descriptor, gSignal.writtenName)) kill(getpid(), gSignal.number);
  if (NameBegins(descriptor, gSlowWrites.name)) {
    const timespec pause{gSlowWrites.milliseconds / 1000, gSlowWrites.milliseconds % 1000 * 1'000'000};
    nanosleep(&pause, nullptr);
  }
}

void SwapTableEntries();

__attribute__((constructor)) void ReadSettings() {
  dl_iterate_phdr(NoteProgram, nullptr);
  if (const char* name = getenv("FAULT_FUNCTION")) gSettings.function = FunctionNamed(name);
  if (const char* call = getenv("FAULT_CALL")) gSettings.call = strtoul(call, nullptr, 10);
  gSettings.onward = getenv("FAULT_ONWARD") != nullptr;
  if (const char* value = getenv("FAULT_ERRNO")) gSettings.errnoValue = static_cast<int>(strtol(value, nullptr, 10));
  gSettings.mark = getenv("FAULT_MARK");
  if (const char* seconds = getenv("FAULT_CLOCK")) {
    gSettings.clockFixed = true;
    gSettings.clockSeconds = static_cast<time_t>(strtoll(seconds, nullptr, 10));
  }
  ReadSignalSettings();
  ReadFullFolder();
  RealOpen();
  RealClose();
  gSettings.ready = true;
  SwapTableEntries();
}

// The descriptors that the program opened as directories, so that their close
// counts as the close of a listing.
constexpr int kDirectorySlots = 1024;
bool gDirectories[kDirectorySlots] = {};
void NoteDirectory(int descriptor, bool open) {
  if (descriptor >= 0 && descriptor < kDirectorySlots) gDirectories[descriptor] = open;
}
bool IsDirectory(int descriptor) { return descriptor >= 0 && descriptor < kDirectorySlots && gDirectories[descriptor]; }

// How many calls through the program's table are under way: the C library
// functions they reach count nothing meanwhile.
int gTableCalls = 0;

// Whether a call of the C library itself, returning to `returnAddress`, is
// the program's own: made from its code, and not on behalf of its table.
bool FromProgram(const void* returnAddress) {
  if (!gSettings.ready || gTableCalls > 0) return false;  // the program's code has not started yet
  const uintptr_t address = reinterpret_cast<uintptr_t>(returnAddress);
  for (int index = 0; index < gSettings.programRanges; ++index) {
    if (address >= gSettings.program[index].begin && address < gSettings.program[index].end) return true;
  }
  return false;
}

// Counts a call of the program and answers whether it is the one to fail; when
// it is, errno is set and the mark made.
bool Fails(Function function) {
  SignalBeforeCall(function);
  const unsigned long call = ++gSettings.calls[function];
  if (function != gSettings.function || call < gSettings.call || (call > gSettings.call && !gSettings.onward)) {
    return false;
  }
  if (gSettings.mark != nullptr) {
    const int descriptor = RealOpen()(gSettings.mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) RealClose()(descriptor);
  }
  errno = gSettings.errnoValue;
  return true;
}

// The same for a call of the C library itself, which counts only when it is
// the program's own.
bool Fails(Function function, const void* returnAddress) { return FromProgram(returnAddress) && Fails(function); }

// FAULT_ANSWER: from the chosen call on, read and write answer short counts.
struct ShortAnswer {
  bool given = false;
  size_t bytes = 0;
  int descriptor = -1;  // the descriptor of the chosen call, once it is made
};
ShortAnswer gShortAnswer;

__attribute__((constructor)) void ReadShortAnswer() {
  if (const char* bytes = getenv("FAULT_ANSWER")) {
    gShortAnswer.given = true;
    gShortAnswer.bytes = strtoul(bytes, nullptr, 10);
  }
}

// A read or write of the program: whether it fails with errno (Fails), or, with
// FAULT_ANSWER given, how many of `count` bytes it may move: all of them until
// the chosen call, then at most the answer's bytes.
bool FailsOrShortens(Function function, int descriptor, size_t& count) {
  const bool chosen = Fails(function);
  if (!gShortAnswer.given) return chosen;
  if (chosen) gShortAnswer.descriptor = descriptor;
  if (descriptor == gShortAnswer.descriptor && count > gShortAnswer.bytes) count = gShortAnswer.bytes;
  return false;
}
bool FailsOrShortens(Function function, const void* returnAddress, int descriptor, size_t& count) {
  return FromProgram(returnAddress) && FailsOrShortens(function, descriptor, count);
}

// ------------------------------------------------------------ the program's table
platform::SystemCalls gEntries;  // the entries that the table held

// A call through the table: the entry it held, with the C library's functions
// that it reaches counting nothing.
template <typename Entry, typename... Arguments>
auto Original(Entry platform::SystemCalls::*entry, Arguments... arguments) {
  ++gTableCalls;
  const auto answer = (gEntries.*entry)(arguments...);
  --gTableCalls;
  return answer;
}

// The entries that answer minus the errno, failed as they fail.
int OpenName(const char* name, int flags, mode_t mode) {
  const bool directory = (flags & O_DIRECTORY) != 0;
  if (Fails(directory ? kOpendir : kOpen)) return -errno;
  const int answer = Original(&platform::SystemCalls::openName, name, flags, mode);
  if (directory) NoteDirectory(answer, true);
  return answer;
}
long ListDirectory(int directory, void* buffer, size_t bytes) {
  if (Fails(kReaddir)) return -errno;
  return Original(&platform::SystemCalls::listDirectory, directory, buffer, bytes);
}
int ChangeSignalMask(int how, const platform::SignalBits* signals, platform::SignalBits* before) {
  if (Fails(kSigprocmask)) return -errno;
  return Original(&platform::SystemCalls::changeSignalMask, how, signals, before);
}

// The C library's functions of the table, failed as they fail (-1, errno set).
template <Function kFunction, auto kEntry, typename Answer, typename... Arguments>
Answer Failing(Arguments... arguments) {
  if (Fails(kFunction)) return static_cast<Answer>(-1);
  return Original(kEntry, arguments...);
}
ssize_t Read(int descriptor, void* buffer, size_t count) {
  if (FailsOrShortens(kRead, descriptor, count)) return -1;
  return Original(&platform::SystemCalls::read, descriptor, buffer, count);
}
ssize_t Write(int descriptor, const void* bytes, size_t count) {
  if (FailsOrShortens(kWrite, descriptor, count)) return -1;
  return Original(&platform::SystemCalls::write, descriptor, bytes, count);
}
int Close(int descriptor) {
  const bool directory = IsDirectory(descriptor);
  NoteDirectory(descriptor, false);
  if (Fails(directory ? kClosedir : kClose)) {
    const int given = errno;
    Original(&platform::SystemCalls::close, descriptor);  // released all the same
    errno = given;
    return -1;
  }
  return Original(&platform::SystemCalls::close, descriptor);
}
int ClockGettime(clockid_t clock, timespec* now) {
  if (Fails(kClockGettime)) return -1;
  if (gSettings.clockFixed && clock == CLOCK_REALTIME) {
    now->tv_sec = gSettings.clockSeconds;
    now->tv_nsec = 0;
    return 0;
  }
  return Original(&platform::SystemCalls::clock_gettime, clock, now);
}
tm* LocaltimeR(const time_t* seconds, tm* fields) {
  if (Fails(kLocaltimeR)) return nullptr;
  return Original(&platform::SystemCalls::localtime_r, seconds, fields);
}

// Each entry of the table replaced by its failing form, once something is to
// fail, be signalled, move short or read a fixed clock. A program without the
// table (another program the tests run) is left as it is.
void SwapTableEntries() {
  const bool asked = gSettings.function >= 0 || gSignal.function >= 0 || gSettings.clockFixed;
  auto* const table = static_cast<platform::SystemCalls*>(dlsym(RTLD_DEFAULT, "hello_system_calls"));
  if (!asked || table == nullptr) return;
  using platform::SystemCalls;
  gEntries = *table;
  *table = SystemCalls{
      .openName = OpenName,
      .listDirectory = ListDirectory,
      .changeSignalMask = ChangeSignalMask,
      .read = Read,
      .write = Write,
      .lseek = Failing<kLseek, &SystemCalls::lseek, off_t, int, off_t, int>,
      .close = Close,
      .access = Failing<kAccess, &SystemCalls::access, int, const char*, int>,
      .readlink = Failing<kReadlink, &SystemCalls::readlink, ssize_t, const char*, char*, size_t>,
      .fstat = Failing<kFstat, &SystemCalls::fstat, int, int, struct stat*>,
      .fchown = Failing<kFchown, &SystemCalls::fchown, int, int, uid_t, gid_t>,
      .fchmod = Failing<kFchmod, &SystemCalls::fchmod, int, int, mode_t>,
      .ftruncate = Failing<kFtruncate, &SystemCalls::ftruncate, int, int, off_t>,
      .flock = Failing<kFlock, &SystemCalls::flock, int, int, int>,
      .fsync = Failing<kFsync, &SystemCalls::fsync, int, int>,
      .ioctl = Failing<kIoctl, &SystemCalls::ioctl, int, int, unsigned long, int*>,
      .rename = Failing<kRename, &SystemCalls::rename, int, const char*, const char*>,
      .unlink = Failing<kUnlink, &SystemCalls::unlink, int, const char*>,
      .flistxattr = Failing<kFlistxattr, &SystemCalls::flistxattr, ssize_t, int, char*, size_t>,
      .fgetxattr = Failing<kFgetxattr, &SystemCalls::fgetxattr, ssize_t, int, const char*, void*, size_t>,
      .fsetxattr = Failing<kFsetxattr, &SystemCalls::fsetxattr, int, int, const char*, const void*, size_t, int>,
      .getrandom = Failing<kGetrandom, &SystemCalls::getrandom, ssize_t, void*, size_t, unsigned int>,
      .getpid = Failing<kGetpid, &SystemCalls::getpid, pid_t>,
      .sigaction = Failing<kSigaction, &SystemCalls::sigaction, int, int, const struct sigaction*, struct sigaction*>,
      .clock_gettime = ClockGettime,
      .localtime_r = LocaltimeR,
  };
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  // The program lists a directory through an open of its own.
  const bool directory = (flags & O_DIRECTORY) != 0;
  if (Fails(directory ? kOpendir : kOpen, __builtin_return_address(0))) return -1;
  const int descriptor = RealOpen()(path, flags, mode);
  if (directory) NoteDirectory(descriptor, true);
  return descriptor;
}

ssize_t read(int descriptor, void* buffer, size_t count) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (FailsOrShortens(kRead, __builtin_return_address(0), descriptor, count)) return -1;
  return real(descriptor, buffer, count);
}

ssize_t write(int descriptor, const void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (FailsOrShortens(kWrite, __builtin_return_address(0), descriptor, count)) return -1;
  if (count > 0) BeforeWriting(descriptor);
  if (count > 0 && OnFullDisk(descriptor)) {
    errno = ENOSPC;
    return -1;
  }
  return real(descriptor, bytes, count);
}

// pread64 where the headers give pread that name (a 32-bit machine built with
// 64-bit file positions).
ssize_t pread(int descriptor, void* buffer, size_t count, off_t offset) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>(&pread, "pread");
  if (FailsOrShortens(kPread, __builtin_return_address(0), descriptor, count)) return -1;
  return real(descriptor, buffer, count, offset);
}

off_t lseek(int descriptor, off_t offset, int whence) {
  static const auto real = Next<off_t (*)(int, off_t, int)>(&lseek, "lseek");
  if (Fails(kLseek, __builtin_return_address(0))) return -1;
  return real(descriptor, offset, whence);
}

int close(int descriptor) {
  const bool directory = IsDirectory(descriptor);
  NoteDirectory(descriptor, false);
  if (Fails(directory ? kClosedir : kClose, __builtin_return_address(0))) {
    const int given = errno;
    RealClose()(descriptor);
    errno = given;
    return -1;
  }
  return RealClose()(descriptor);
}

ssize_t readlink(const char* path, char* target, size_t size) {
  static const auto real = Next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  if (Fails(kReadlink, __builtin_return_address(0))) return -1;
  return real(path, target, size);
}

int access(const char* path, int mode) {
  static const auto real = Next<int (*)(const char*, int)>("access");
  if (Fails(kAccess, __builtin_return_address(0))) return -1;
  return real(path, mode);
}

int clock_gettime(clockid_t clock, timespec* now) {
  static const auto real = Next<int (*)(clockid_t, timespec*)>(&clock_gettime, "clock_gettime");
  const void* returnAddress = __builtin_return_address(0);
  if (Fails(kClockGettime, returnAddress)) return -1;
  if (gSettings.clockFixed && clock == CLOCK_REALTIME && FromProgram(returnAddress)) {
    now->tv_sec = gSettings.clockSeconds;
    now->tv_nsec = 0;
    return 0;
  }
  return real(clock, now);
}

tm* localtime_r(const time_t* seconds, tm* fields) {
  static const auto real = Next<tm* (*)(const time_t*, tm*)>(&localtime_r, "localtime_r");
  if (Fails(kLocaltimeR, __builtin_return_address(0))) return nullptr;
  return real(seconds, fields);
}

int sigaction(int number, const struct sigaction* action, struct sigaction* old) {
  static const auto real = Next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
  if (Fails(kSigaction, __builtin_return_address(0))) return -1;
  return real(number, action, old);
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  if (Fails(kRename, __builtin_return_address(0))) return -1;
  return real(from, to);
}

int flock(int descriptor, int operation) {
  static const auto real = Next<int (*)(int, int)>("flock");
  if (Fails(kFlock, __builtin_return_address(0))) return -1;
  return real(descriptor, operation);
}

// ftruncate64 where the headers give ftruncate that name, as pread above.
int ftruncate(int descriptor, off_t length) {
  static const auto real = Next<int (*)(int, off_t)>(&ftruncate, "ftruncate");
  if (Fails(kFtruncate, __builtin_return_address(0))) return -1;
  return real(descriptor, length);
}

}  // extern "C"
