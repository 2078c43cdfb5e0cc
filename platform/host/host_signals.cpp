// Holding the ending signals off while a note is made. Only POSIX here.
//
// A signal that came while held is not lost: it ends the process as it was
// meant to as soon as it is let through, after the note has been moved into
// place or its temporary file removed. A SIGKILL cannot be held; what it leaves
// is a temporary file under a name that no later run makes again.
#include "platform/host/host_signals.h"

#include <signal.h>

namespace platform {
namespace {

sigset_t Signals(bool withFileSize) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGALRM);
  if (withFileSize) sigaddset(&set, SIGXFSZ);
  return set;
}

}  // namespace

void HoldEndingSignals() {
  const sigset_t set = Signals(true);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseEndingSignals() {
  const sigset_t set = Signals(false);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace platform
