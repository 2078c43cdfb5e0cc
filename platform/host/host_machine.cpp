// What a POSIX host adds to the fixed PC (platform/common/fixed_machine.h): the
// process's own environment as the environment block, the terminal's break keys
// (SIGINT, SIGQUIT) as Ctrl+Break, and the end of the process. Only POSIX here.
//
// Putting the program's keyboard handler into vector 9 makes SIGINT and SIGQUIT
// reach it (as Ctrl+Break, which it absorbs), and putting the old vector back
// restores what they did before.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/common/fixed_machine.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_process.h"
#include "platform/host/host_terminal.h"
#include "platform/host/system_calls.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The environment block is the list main was given, entry by entry; the cursor
// counts its entries, and the block ends after 65,535 entries at the most. An
// empty entry, which a DOS block cannot hold, is handed over as it is: it names
// nothing. Taking the list from main, not from the C library's variable, spares
// the dynamic loader a symbol lookup at start.
constexpr uint16_t kLastEnvironmentCursor = 0xFFFF;

// The process's state, in one object, so that a run finds it in one page of
// memory instead of in as many as its parts would be spread over.
struct HostProcess {
  char* const* environmentEntries = nullptr;
  // Where EndProcess takes the run back to RunProgram, and the code it brings.
  void* endOfRun[5] = {};
  bool running = false;
  uint8_t exitCode = 0;
  bool breakHandlersInstalled = false;
  // How many break signals are being handled right now: inside a handler the
  // process may end only through calls that are safe there.
  volatile sig_atomic_t signalsInProgress = 0;
  struct sigaction oldInterrupt {};
  struct sigaction oldQuit {};
};
constinit HostProcess gProcess;

void OnBreakSignal(int) {
  gProcess.signalsInProgress = gProcess.signalsInProgress + 1;
  PressCtrlBreak();  // the terminal's break key arrives as Ctrl+Break
  gProcess.signalsInProgress = gProcess.signalsInProgress - 1;
}

}  // namespace

// The break keys' action: the handler, holding no other signal meanwhile,
// after which an interrupted call is made again. A failure to set it leaves
// the earlier action in place, and the run goes on.
void InstallBreakHandlers() {
  if (gProcess.breakHandlersInstalled) return;
  struct sigaction action {};  // zeroed: an empty mask
  action.sa_handler = OnBreakSignal;
  action.sa_flags = SA_RESTART;
  System().sigaction(SIGINT, &action, &gProcess.oldInterrupt);
  System().sigaction(SIGQUIT, &action, &gProcess.oldQuit);
  gProcess.breakHandlersInstalled = true;
}

void RestoreBreakHandlers() {
  if (!gProcess.breakHandlersInstalled) return;
  System().sigaction(SIGINT, &gProcess.oldInterrupt, nullptr);
  System().sigaction(SIGQUIT, &gProcess.oldQuit, nullptr);
  gProcess.breakHandlersInstalled = false;
}

void VectorChanged(Vector vector, bool programHandler) {
  if (vector != Vector::Keyboard) return;  // the host has no error prompt to silence
  if (programHandler) {
    InstallBreakHandlers();
  } else {
    RestoreBreakHandlers();
  }
}

void UseEnvironment(char* const* entries) { gProcess.environmentEntries = entries; }

const char* NextEnvironmentEntry(uint16_t& cursor) {
  char* const* const entries = gProcess.environmentEntries;
  if (entries == nullptr) return nullptr;
  if (cursor == kLastEnvironmentCursor || entries[cursor] == nullptr) return nullptr;
  return entries[cursor++];
}

uint8_t RunProgram(void (*entry)()) {
  if (__builtin_setjmp(gProcess.endOfRun) == 0) {
    gProcess.running = true;
    entry();
  }
  gProcess.running = false;
  return gProcess.exitCode;
}

void EndProcess(uint8_t exitCode) {
  RestoreBreakHandlers();
  FlushTerminal();
  // Outside a signal handler the process ends as a C program ends, so that
  // libraries loaded into it (a preloaded one included) run their own clean-up;
  // the program itself registers none. The run goes back to main, which
  // returns the code: that spares exit a lazy binding of its own.
  if (gProcess.signalsInProgress != 0) _exit(exitCode);
  if (!gProcess.running) exit(exitCode);
  gProcess.exitCode = exitCode;
#if defined(__SANITIZE_ADDRESS__)
  __asan_handle_no_return();  // the frames left behind are no longer in use
#endif
  __builtin_longjmp(gProcess.endOfRun, 1);
}

}  // namespace platform
