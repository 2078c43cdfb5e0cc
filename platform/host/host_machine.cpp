// What a POSIX host adds to the fixed PC (platform/common/fixed_machine.h): the
// process's own environment as the environment block, the terminal's break keys
// (SIGINT, SIGQUIT) as Ctrl+Break, and the end of the process. Only POSIX here.
//
// Putting the program's keyboard handler into vector 9 makes SIGINT and SIGQUIT
// reach it (as Ctrl+Break, which it absorbs), and putting the old vector back
// restores what they did before.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/common/fixed_machine.h"
#include "platform/host/host_terminal.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {
namespace {

struct Environment {
  char block[32768] = {};
  uint16_t sizeBytes = 0;
  bool built = false;
};
Environment gEnvironment;

void BuildEnvironment() {
  if (gEnvironment.built) return;
  gEnvironment.built = true;
  size_t at = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const size_t length = strlen(*entry);
    if (length == 0) continue;
    if (at + length + 2 > sizeof gEnvironment.block) break;
    memcpy(gEnvironment.block + at, *entry, length + 1);
    at += length + 1;
  }
  gEnvironment.block[at++] = 0;  // the empty entry that closes the block
  gEnvironment.sizeBytes = static_cast<uint16_t>(at);
}

struct sigaction gOldInterrupt {};
struct sigaction gOldQuit {};
bool gBreakHandlersInstalled = false;

void OnBreakSignal(int) { PressCtrlBreak(); }  // the terminal's break key arrives as Ctrl+Break

}  // namespace

void InstallBreakHandlers() {
  if (gBreakHandlersInstalled) return;
  struct sigaction action {};  // zeroed: an empty mask, no flags
  action.sa_handler = OnBreakSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gOldInterrupt);
  sigaction(SIGQUIT, &action, &gOldQuit);
  gBreakHandlersInstalled = true;
}

void RestoreBreakHandlers() {
  if (!gBreakHandlersInstalled) return;
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGQUIT, &gOldQuit, nullptr);
  gBreakHandlersInstalled = false;
}

void VectorChanged(Vector vector, bool programHandler) {
  if (vector != Vector::Keyboard) return;  // the host has no error prompt to silence
  if (programHandler) {
    InstallBreakHandlers();
  } else {
    RestoreBreakHandlers();
  }
}

uint8_t EnvironmentByte(uint16_t offset) {
  BuildEnvironment();
  return offset < gEnvironment.sizeBytes ? static_cast<uint8_t>(gEnvironment.block[offset]) : 0;
}

uint16_t EnvironmentSizeBytes() {
  BuildEnvironment();
  return gEnvironment.sizeBytes;
}

uint16_t EnvironmentEntryEnd(uint16_t offset) {
  BuildEnvironment();
  if (offset >= gEnvironment.sizeBytes) return gEnvironment.sizeBytes;
  // The block ends with a zero byte, so the entry's end lies inside it.
  return static_cast<uint16_t>(offset + strlen(gEnvironment.block + offset));
}

void EndProcess(uint8_t exitCode) {
  RestoreBreakHandlers();
  FlushTerminal();
  _exit(exitCode);
}

}  // namespace platform
