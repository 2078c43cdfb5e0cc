// The time of day (DOS 2Ch) and the BIOS tick count (INT 1Ah function 0).
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace platform {

TimeOfDay GetTimeOfDay() {
  dos::DosRegisters registers;
  registers.ax = 0x2C00;
  dos::CallDos(registers);
  TimeOfDay time;
  time.hours = static_cast<uint8_t>(registers.cx >> 8);
  time.minutes = static_cast<uint8_t>(registers.cx & 0xFF);
  time.seconds = static_cast<uint8_t>(registers.dx >> 8);
  time.hundredths = static_cast<uint8_t>(registers.dx & 0xFF);
  return time;
}

// Function 0 also answers (and clears) the BIOS's midnight flag, as every read of
// the count through the BIOS does.
uint32_t ReadTickCount() {
  uint16_t high;
  uint16_t low;
  uint16_t function = 0x0000;
  asm volatile("int $0x1A" : "+a"(function), "=c"(high), "=d"(low) : : "cc");
  return (uint32_t{high} << 16) | low;
}

}  // namespace platform
