// hello-message's guard of a file being replaced (platform/common/
// replacement_system.h): while its temporary file exists, a signal whose
// default ends the process removes the file from a handler and then ends the
// process as it would have. Signals are not held off as hello holds them,
// since a make may read its input for a long time and must stay stoppable.
// A signal that the parent set to be ignored stays ignored. Only POSIX here.
//
// This object stands in for hello's guard (platform/host/host_signals.cpp),
// which the linker then never takes from the host backend's library.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/common/replacement_system.h"

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGPOLL, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR};

char gTemporary[kReplacementNameBytes];
volatile sig_atomic_t gHaveTemporary = 0;
bool gHandlersSet = false;
sigset_t gCaught;
sigset_t gMaskBefore;

void OnEndingSignal(int signal) {
  if (gHaveTemporary != 0) unlink(gTemporary);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);  // taken as the handler returns, with the action it had before
}

// Catches a signal that would end the process, unless it is ignored.
void Catch(int signal) {
  struct sigaction before {};
  if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigaddset(&gCaught, signal);
}

}  // namespace

void HoldEndingSignals() {
  if (!gHandlersSet) {
    sigemptyset(&gCaught);
    for (const int signal : kEndingSignals) Catch(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) Catch(signal);
    gHandlersSet = true;
  }
  // Until the temporary file is named, none may come: it would be left behind.
  sigprocmask(SIG_BLOCK, &gCaught, &gMaskBefore);
}

void TemporaryFileMade(const char* name) {
  if (name != nullptr) {
    const size_t length = strnlen(name, sizeof gTemporary - 1);
    memcpy(gTemporary, name, length);
    gTemporary[length] = 0;
    gHaveTemporary = 1;
  }
  sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

void ReleaseEndingSignals() {
  sigprocmask(SIG_BLOCK, &gCaught, nullptr);
  gHaveTemporary = 0;
  sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

}  // namespace platform
