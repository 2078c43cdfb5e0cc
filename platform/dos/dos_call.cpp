// The one INT 21h request that every DOS function of the backend goes through.
#include "platform/dos/real_mode.h"

namespace dos {

bool CallDos(DosRegisters& registers) {
  bool carry;
  asm volatile("int $0x21"
               : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx), "=@ccc"(carry)
               :
               : "memory", "cc");
  return carry;
}

}  // namespace dos
