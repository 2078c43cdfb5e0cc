// Holding the ending signals off while a note is made. Only Linux's call that
// sets the signal mask here, made directly: the C library's signal sets would
// take three functions of their own to bind at the first note, and on x86-64 the
// call is made with the processor's own instruction, so that not even the C
// library's syscall needs binding on a run that lists no directory.
//
// A signal that came while held is not lost: it ends the process as it was
// meant to as soon as it is let through, after the note has been moved into
// place or its temporary file removed. A SIGKILL cannot be held; what it leaves
// is a temporary file under a name that a later run passes over.
#include "platform/host/host_signals.h"

#include "platform/host/kernel_call.h"

#include <signal.h>
#include <stdint.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// The kernel's signal set: one bit a signal, signal N at bit N - 1.
constexpr uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }
constexpr uint64_t kEndingSignals = Bit(SIGTERM) | Bit(SIGHUP) | Bit(SIGPIPE) | Bit(SIGALRM);

void ChangeMask(int how, uint64_t signals) {
#if defined(__x86_64__)
  KernelCall(SYS_rt_sigprocmask, how, reinterpret_cast<long>(&signals), 0, sizeof signals);
#else
  syscall(SYS_rt_sigprocmask, how, &signals, nullptr, sizeof signals);
#endif
}

}  // namespace

void HoldEndingSignals() { ChangeMask(SIG_BLOCK, kEndingSignals | Bit(SIGXFSZ)); }

void ReleaseEndingSignals() { ChangeMask(SIG_UNBLOCK, kEndingSignals); }

}  // namespace platform
