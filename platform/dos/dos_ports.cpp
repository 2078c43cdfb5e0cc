// I/O ports and the BIOS keyboard flags at 0040:0017.
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace platform {

uint8_t ReadPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "d"(port));
  return value;
}

void WritePort(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "d"(port)); }

uint8_t BiosKeyboardFlags() { return dos::LoadFarByte(0x0040, 0x0017); }

}  // namespace platform
