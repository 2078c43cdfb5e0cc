// A library preloaded into the program by the fault sweep: it fails the Nth
// call that the program makes of one C library function with a chosen errno,
// and fixes the clock that the program reads.
//
// Only the program's own calls count: a call counts when it returns into the
// program's code. Calls of the dynamic loader, of the C library itself and of
// other preloaded libraries pass through uncounted and unchanged.
//
// On x86-64 the program makes some system calls itself, with the processor's
// own instruction: a name's open (openat), the directory listing (getdents64)
// and the break keys' actions (rt_sigaction). When a function is to fail or to
// be signalled, a filter of the process's system calls (seccomp) traps each of
// those made from the program's code, and a SIGSYS handler answers it as the C
// library's function here would: it counts the call, fails the chosen one, and
// makes the others from this library's code.
//
// Set in the environment:
//   FAULT_FUNCTION  the function to fail ("open", "read", ...; see kNames).
//                   A directory listing is "opendir" (an open of a directory),
//                   "readdir" (the kernel's getdents64) and "closedir" (the
//                   close of a descriptor opened as a directory).
//   FAULT_CALL      the number of the program's call of it that fails, from 1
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
// and, to make a full disk without mounting one:
//   FULL_FOLDER     a folder whose disk is full: every write of one byte or
//                   more to a file in it answers ENOSPC and writes nothing,
//                   whoever makes it (the program, or wine's own code for the
//                   Windows program)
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
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <ucontext.h>
#endif

namespace {

enum Function : uint8_t {
  kOpen, kRead, kWrite, kLseek, kClose, kOpendir, kReaddir, kClosedir, kReadlink, kAccess,
  kClockGettime, kLocaltimeR, kSigaction, kRename, kPread, kFunctionCount,
};
constexpr const char* kNames[kFunctionCount] = {
    "open", "read", "write", "lseek", "close", "opendir", "readdir", "closedir", "readlink", "access",
    "clock_gettime", "localtime_r", "sigaction", "rename", "pread",
};

struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
};

struct Settings {
  bool ready = false;
  int function = -1;
  unsigned long call = 0;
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
using SyscallPointer = long (*)(long, ...);
using SigactionPointer = int (*)(int, const struct sigaction*, struct sigaction*);
OpenPointer RealOpen() {
  static const OpenPointer real = Next<OpenPointer>(&open, "open");
  return real;
}
ClosePointer RealClose() {
  static const ClosePointer real = Next<ClosePointer>("close");
  return real;
}
SyscallPointer RealSyscall() {
  static const SyscallPointer real = Next<SyscallPointer>("syscall");
  return real;
}
SigactionPointer RealSigaction() {
  static const SigactionPointer real = Next<SigactionPointer>("sigaction");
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
};
SignalSettings gSignal;

void ReadSignalSettings() {
  if (const char* name = getenv("SIGNAL_FUNCTION")) gSignal.function = FunctionNamed(name);
  if (const char* call = getenv("SIGNAL_CALL")) gSignal.call = strtoul(call, nullptr, 10);
  if (const char* number = getenv("SIGNAL_NUMBER")) gSignal.number = static_cast<int>(strtol(number, nullptr, 10));
}

bool FromProgram(const void* returnAddress);

// Counts a call of the program for the signal and raises it at the chosen one.
void SignalBeforeCall(Function function, const void* returnAddress) {
  if (gSignal.function < 0 || !FromProgram(returnAddress)) return;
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

// Whether `descriptor` is a file open in the full folder: its name, from
// /proc, without its last part is that folder.
bool OnFullDisk(int descriptor) {
  static const auto realReadlink = Next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  struct stat file {};
  if (!gFullFolder.set || fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) return false;
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char name[4096];
  const ssize_t length = realReadlink(link, name, sizeof name - 1);
  if (length <= 0) return false;
  name[length] = 0;
  char* last = strrchr(name, '/');
  if (last == nullptr) return false;
  *(last == name ? last + 1 : last) = 0;
  struct stat folder {};
  return stat(name, &folder) == 0 && folder.st_dev == gFullFolder.device && folder.st_ino == gFullFolder.node;
}

void TrapProgramSystemCalls();

__attribute__((constructor)) void ReadSettings() {
  dl_iterate_phdr(NoteProgram, nullptr);
  if (const char* name = getenv("FAULT_FUNCTION")) gSettings.function = FunctionNamed(name);
  if (const char* call = getenv("FAULT_CALL")) gSettings.call = strtoul(call, nullptr, 10);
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
  TrapProgramSystemCalls();
}

// The descriptors that the program opened as directories, so that their close
// counts as the close of a listing.
constexpr int kDirectorySlots = 1024;
bool gDirectories[kDirectorySlots] = {};
void NoteDirectory(int descriptor, bool open) {
  if (descriptor >= 0 && descriptor < kDirectorySlots) gDirectories[descriptor] = open;
}
bool IsDirectory(int descriptor) { return descriptor >= 0 && descriptor < kDirectorySlots && gDirectories[descriptor]; }

bool FromProgram(const void* returnAddress) {
  if (!gSettings.ready) return false;  // the program's code has not started yet
  const uintptr_t address = reinterpret_cast<uintptr_t>(returnAddress);
  for (int index = 0; index < gSettings.programRanges; ++index) {
    if (address >= gSettings.program[index].begin && address < gSettings.program[index].end) return true;
  }
  return false;
}

// Counts a call of the program and answers whether it is the one to fail; when
// it is, errno is set and the mark made.
bool Fails(Function function, const void* returnAddress) {
  SignalBeforeCall(function, returnAddress);
  if (!FromProgram(returnAddress)) return false;
  const unsigned long call = ++gSettings.calls[function];
  if (function != gSettings.function || call != gSettings.call) return false;
  if (gSettings.mark != nullptr) {
    const int descriptor = RealOpen()(gSettings.mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) RealClose()(descriptor);
  }
  errno = gSettings.errnoValue;
  return true;
}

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
bool FailsOrShortens(Function function, const void* returnAddress, int descriptor, size_t& count) {
  const bool chosen = Fails(function, returnAddress);
  if (!gShortAnswer.given) return chosen;
  if (chosen) gShortAnswer.descriptor = descriptor;
  const bool shortened = descriptor == gShortAnswer.descriptor && FromProgram(returnAddress);
  if (shortened && count > gShortAnswer.bytes) count = gShortAnswer.bytes;
  return false;
}

// ------------------------------------------------------------ the program's own system calls
#if defined(__x86_64__)
// Answers a system call that the filter trapped: the signal names its number
// and where it was made, the registers hold its arguments, and its answer goes
// into rax, where the program reads it when the handler returns.
void AnswerTrappedCall(int, siginfo_t* info, void* context) {
  greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  const long number = info->si_syscall;
  const long first = registers[REG_RDI], second = registers[REG_RSI], third = registers[REG_RDX],
             fourth = registers[REG_R10];
  const void* from = info->si_call_addr;
  const int errnoBefore = errno;
  Function function = kSigaction;
  if (number == SYS_openat) function = (third & O_DIRECTORY) != 0 ? kOpendir : kOpen;
  if (number == SYS_getdents64) function = kReaddir;
  long answer = 0;
  if (Fails(function, from)) {
    answer = -errno;
  } else {
    answer = RealSyscall()(number, first, second, third, fourth);
    if (answer < 0) answer = -errno;
  }
  if (function == kOpendir) NoteDirectory(static_cast<int>(answer), true);
  registers[REG_RAX] = answer;
  errno = errnoBefore;
}

// Ends the process with a message: the fault library cannot do what it was asked.
[[noreturn]] void Refuse(const char* why) {
  if (write(STDERR_FILENO, why, strlen(why)) < 0) {
    // nothing more can be told
  }
  _exit(120);
}

// The filter: openat, getdents64 and rt_sigaction made from an address in the
// program's code are trapped; every other call, and every call made from
// elsewhere, is let through.
void TrapProgramSystemCalls() {
  // Any function chosen: a close counts as a listing's when the open it
  // closes was of a directory, which only the trapped open shows.
  if (gSettings.function < 0 && gSignal.function < 0) return;

  constexpr uint32_t kArchAt = offsetof(seccomp_data, arch), kNumberAt = offsetof(seccomp_data, nr),
                     kAddressLowAt = offsetof(seccomp_data, instruction_pointer), kAddressHighAt = kAddressLowAt + 4;
  sock_filter program[8 + 6 * 8 + 1];
  unsigned short length = 0;
  const auto put = [&](sock_filter instruction) { program[length++] = instruction; };
  put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArchAt));
  put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0));
  put(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kNumberAt));
  put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 3, 0));
  put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getdents64, 2, 0));
  put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigaction, 1, 0));
  put(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  // Each range of the program's code, which lies within one 4 GiB span: the
  // high half of the address, then the low half from its start to its end.
  for (int index = 0; index < gSettings.programRanges; ++index) {
    const CodeRange& range = gSettings.program[index];
    if ((range.begin >> 32) != ((range.end - 1) >> 32)) Refuse("fault library: the program's code crosses a 4 GiB boundary\n");
    put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kAddressHighAt));
    put(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(range.begin >> 32), 0, 4));
    put(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kAddressLowAt));
    put(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(range.begin), 0, 2));
    put(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(range.end), 1, 0));
    put(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
  }
  put(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));

  struct sigaction trapped {};
  trapped.sa_sigaction = AnswerTrappedCall;
  trapped.sa_flags = SA_SIGINFO;
  const sock_fprog filter{length, program};
  if (RealSigaction()(SIGSYS, &trapped, nullptr) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    Refuse("fault library: the program's system calls cannot be trapped\n");
  }
}
#else
void TrapProgramSystemCalls() {}  // elsewhere the program makes its calls through the C library
#endif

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

// The kernel's directory listing, which the program reads through syscall.
long syscall(long number, ...) {
  va_list arguments;
  va_start(arguments, number);
  long given[6];
  for (long& argument : given) argument = va_arg(arguments, long);
  va_end(arguments);
  if (number == SYS_getdents64 && Fails(kReaddir, __builtin_return_address(0))) return -1;
  return RealSyscall()(number, given[0], given[1], given[2], given[3], given[4], given[5]);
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
  if (Fails(kSigaction, __builtin_return_address(0))) return -1;
  return RealSigaction()(number, action, old);
}

int rename(const char* from, const char* to) {
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  if (Fails(kRename, __builtin_return_address(0))) return -1;
  return real(from, to);
}

}  // extern "C"
