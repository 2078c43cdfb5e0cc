#include "platform/host/signal_actions.h"

#include "platform/host/kernel_call.h"

#include <sys/syscall.h>

#if defined(__x86_64__)
// Where a handler returns to: the kernel's return from a signal, which puts
// back what the signal interrupted. The kernel takes a handler on x86-64 only
// with such code named beside it.
extern "C" void HostReturnFromSignal();
asm(".pushsection .text\n"
    ".globl HostReturnFromSignal\n"
    ".hidden HostReturnFromSignal\n"
    ".type HostReturnFromSignal, @function\n"
    "HostReturnFromSignal:\n"
    "  movq $15, %rax\n"  // rt_sigreturn
    "  syscall\n"
    ".size HostReturnFromSignal, . - HostReturnFromSignal\n"
    ".popsection\n");
#endif

namespace platform {

#if defined(__x86_64__)
namespace {
// The kernel's flag for a handler that returns through the code named beside
// it; the C library keeps it to itself.
constexpr unsigned long kRestorerNamed = 0x04000000;
}  // namespace

SignalAction CatchingAction(void (*handler)(int)) {
  return SignalAction{handler, SA_RESTART | kRestorerNamed, HostReturnFromSignal, 0};
}

void SetSignalAction(int number, const SignalAction& action, SignalAction* old) {
  KernelCall(SYS_rt_sigaction, number, reinterpret_cast<long>(&action), reinterpret_cast<long>(old),
             sizeof action.mask);
}
#else
SignalAction CatchingAction(void (*handler)(int)) {
  struct sigaction action {};  // zeroed: an empty mask
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  return action;
}

void SetSignalAction(int number, const SignalAction& action, SignalAction* old) { sigaction(number, &action, old); }
#endif

}  // namespace platform
