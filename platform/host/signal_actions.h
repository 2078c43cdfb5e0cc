// The action a signal is given, set with the earlier one read back in the same
// step, as the break keys need it. On x86-64 the action is the kernel's own
// and set with its own call, so that a run binds no C library function for its
// break keys; elsewhere it is the C library's.
#pragma once

#include <signal.h>
#include <stdint.h>

namespace platform {
#if defined(__x86_64__)
// The kernel's form of an action on x86-64: the handler, the flags, the code a
// handler returns through, and the signals held while it runs.
struct SignalAction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  uint64_t mask;
};
#else
using SignalAction = struct sigaction;
#endif

// An action that calls `handler`, holding no other signal meanwhile, after
// which an interrupted call is made again.
SignalAction CatchingAction(void (*handler)(int));
// Gives signal `number` the action, and the earlier one to `old` unless that
// is null. A failure leaves the earlier action in place; the caller goes on.
void SetSignalAction(int number, const SignalAction& action, SignalAction* old);
}  // namespace platform
