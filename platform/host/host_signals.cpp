// hello's guard of a file being replaced: the signals that would end the
// process are held off from before its temporary file is made until it is in
// place or removed (platform/common/replacement_system.h). Only POSIX here;
// the mask is changed through the host's table of system calls
// (system_calls.h), in a signal set of its own, so that no signal-set function
// of the C library needs binding.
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

#include "platform/common/replacement_system.h"
#include "platform/host/system_calls.h"

namespace platform {
namespace {

// The C library keeps signals 32 and 33 for its threads.
constexpr SignalBits kNeverHeld = SignalBit(SIGKILL) | SignalBit(SIGSTOP) | SignalBit(SIGINT) | SignalBit(SIGQUIT) |
                                  SignalBit(SIGSEGV) | SignalBit(SIGBUS) | SignalBit(SIGFPE) | SignalBit(SIGILL) |
                                  SignalBit(SIGTRAP) | SignalBit(SIGSYS) | SignalBit(32) | SignalBit(33);
constexpr SignalBits kHeld = ~kNeverHeld;

SignalBits gMaskBefore = 0;
int gHolds = 0;
bool gHeld = false;  // the hold was made: a failed one has no mask to give back

}  // namespace

// A hold that fails (the system refused the mask) leaves the signals as they
// were: the file is still made whole, only a signal meanwhile may leave its
// temporary file behind, as SIGKILL may.
void HoldEndingSignals() {
  if (gHolds++ != 0) return;
  gHeld = System().changeSignalMask(SIG_BLOCK, &kHeld, &gMaskBefore) == 0;
}

void TemporaryFileMade(const char*) {}  // held signals wait: nothing to remove from a handler

void ReleaseEndingSignals() {
  if (gHolds == 0 || --gHolds != 0 || !gHeld) return;
  const SignalBits restored = gMaskBefore | SignalBit(SIGXFSZ);
  System().changeSignalMask(SIG_SETMASK, &restored, nullptr);
}

}  // namespace platform
