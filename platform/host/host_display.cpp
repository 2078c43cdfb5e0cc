// The display on a POSIX host: a text screen of 80 x 25 cells kept in memory,
// and the controlling terminal. Only POSIX here.
//
// What the console writer stores into display memory is also written, in order,
// to the controlling terminal (/dev/tty), never to standard output or standard
// error, so redirecting them captures nothing. A store on a new screen line
// starts a new terminal line. Without a terminal the bytes go to standard error,
// so that a failure is never silent.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/host_terminal.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr uint32_t kDisplayBytes = 0x8000;
uint8_t gColourMemory[kDisplayBytes];
uint8_t gMonochromeMemory[kDisplayBytes];

struct Terminal {
  char pending[4096] = {};
  size_t length = 0;
  int lastRow = -1;
  bool wroteAny = false;
};
Terminal gTerminal;

uint8_t* Memory(uint16_t segment) { return segment == 0xB000 ? gMonochromeMemory : gColourMemory; }

void Put(char c) {
  if (gTerminal.length < sizeof gTerminal.pending) gTerminal.pending[gTerminal.length++] = c;
}

}  // namespace

void StoreDisplayWord(uint16_t segment, uint16_t offset, uint16_t cell) {
  if (offset > kDisplayBytes - 2) return;
  uint8_t* memory = Memory(segment);
  memory[offset] = static_cast<uint8_t>(cell & 0xFF);
  memory[offset + 1] = static_cast<uint8_t>(cell >> 8);
  const int row = static_cast<int>((offset % 0x1000) / 160);
  if (gTerminal.wroteAny && row != gTerminal.lastRow) Put('\n');
  if (!gTerminal.wroteAny && row > 0) Put('\n');  // the line end before a message
  gTerminal.lastRow = row;
  gTerminal.wroteAny = true;
  Put(static_cast<char>(cell & 0xFF));
}

uint16_t LoadDisplayWord(uint16_t segment, uint16_t offset) {
  if (offset > kDisplayBytes - 2) return 0x0720;
  const uint8_t* memory = Memory(segment);
  return static_cast<uint16_t>(memory[offset] | (memory[offset + 1] << 8));
}

void FlushTerminal() {
  if (!gTerminal.wroteAny) return;
  Put('\n');  // the shell's prompt starts on a line of its own
  int descriptor = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  const bool ownDescriptor = descriptor >= 0;
  if (!ownDescriptor) descriptor = STDERR_FILENO;
  size_t written = 0;
  while (written < gTerminal.length) {
    const ssize_t put = write(descriptor, gTerminal.pending + written, gTerminal.length - written);
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  if (ownDescriptor) close(descriptor);
  gTerminal = Terminal{};
}

}  // namespace platform
