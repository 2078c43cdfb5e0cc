// hello's guard of a file being replaced: the signals that would end the
// process are held off from before its temporary file is made until it is in
// place or removed (platform/common/replacement_system.h). Only Linux's call
// that sets the signal mask here, made directly: the C library's signal sets
// would take three functions of their own to bind at the first note, and on
// x86-64 the call is made with the processor's own instruction, so that not
// even the C library's syscall needs binding on a run that lists no directory.
//
// Held are all the signals whose default ends the process and that can be
// held, but for the break keys (SIGINT and SIGQUIT, which the program catches
// as Ctrl+Break) and the faults of the program's own instructions. A signal
// that came while held is not lost: the mask the run started with comes back
// once the file is in place or removed, and a signal that the mask lets
// through then ends the process as it was meant to; one the parent held stays
// pending, as the parent wanted. SIGXFSZ stays held to the end, so that a
// file-size limit makes a write come back short (a full disk) instead of
// ending the process. A SIGKILL cannot be held; what it leaves is a temporary
// file under a name that a later run passes over.
#include <signal.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/common/replacement_system.h"
#include "platform/host/kernel_call.h"

namespace platform {
namespace {

// The kernel's signal set: one bit a signal, signal N at bit N - 1.
constexpr uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }
// The C library keeps signals 32 and 33 for its threads.
constexpr uint64_t kNeverHeld = Bit(SIGKILL) | Bit(SIGSTOP) | Bit(SIGINT) | Bit(SIGQUIT) | Bit(SIGSEGV) |
                                Bit(SIGBUS) | Bit(SIGFPE) | Bit(SIGILL) | Bit(SIGTRAP) | Bit(SIGSYS) | Bit(32) |
                                Bit(33);
constexpr uint64_t kHeld = ~kNeverHeld;

uint64_t gMaskBefore = 0;
int gHolds = 0;

void ChangeMask(int how, uint64_t signals, uint64_t* before) {
#if defined(__x86_64__)
  KernelCall(SYS_rt_sigprocmask, how, reinterpret_cast<long>(&signals), reinterpret_cast<long>(before),
             sizeof signals);
#else
  syscall(SYS_rt_sigprocmask, how, &signals, before, sizeof signals);
#endif
}

}  // namespace

void HoldEndingSignals() {
  if (gHolds++ == 0) ChangeMask(SIG_BLOCK, kHeld, &gMaskBefore);
}

void TemporaryFileMade(const char*) {}  // held signals wait: nothing to remove from a handler

void ReleaseEndingSignals() {
  if (gHolds > 0 && --gHolds == 0) ChangeMask(SIG_SETMASK, gMaskBefore | Bit(SIGXFSZ), nullptr);
}

}  // namespace platform
