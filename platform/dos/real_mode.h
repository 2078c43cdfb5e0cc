// The pieces of real mode that the DOS backend's files share: near offsets, the
// program's segment, far loads and stores through FS and GS, and the registers
// of one DOS request.
//
// Compiled code keeps ES equal to DS (its inline string moves use ES:DI), so far
// memory is reached only through FS or GS, loaded and used in one asm statement.
#pragma once

#include <stdint.h>

namespace dos {

// The offset of a near address in the program's segment (addresses stay below 64 KB).
inline uint16_t NearOffset(const void* address) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address)); }

// CS, which in the tiny model is also DS, ES, SS and the PSP.
inline uint16_t CodeSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

inline uint8_t LoadFarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t{offset}));
  return value;
}

inline uint16_t LoadFarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(uint32_t{offset}));
  return value;
}

inline uint32_t LoadFarDword(uint16_t segment, uint16_t offset) {
  uint32_t value;
  asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(uint32_t{offset}));
  return value;
}

inline void StoreFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%gs\n\tmovw %w2, %%gs:(%1)" : : "r"(segment), "r"(uint32_t{offset}), "r"(value));
}

inline void StoreFarDword(uint16_t segment, uint16_t offset, uint32_t value) {
  asm volatile("movw %w0, %%gs\n\tmovl %2, %%gs:(%1)" : : "r"(segment), "r"(uint32_t{offset}), "r"(value));
}

// The registers of one INT 21h request, in and out.
struct DosRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

// Makes the request; answers the carry flag. Inline, so that the registers stay
// registers: passed through memory to a function of its own, they took more
// bytes at every request than the request itself.
[[gnu::always_inline]] inline bool CallDos(DosRegisters& registers) {
  bool carry;
  asm volatile("int $0x21"
               : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx), "=@ccc"(carry)
               :
               : "memory", "cc");
  return carry;
}

}  // namespace dos
