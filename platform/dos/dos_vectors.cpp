// The interrupt vector table: read and written directly at 0000:0000, each
// vector whole with interrupts off, or through DOS 35h and 25h; CLI and STI.
#include "platform/platform.h"

namespace platform {
namespace {

// The table keeps the offset in the low word and the segment in the high word: F0001234h becomes
// F000:1234h.
FarPointer FromDword(uint32_t value) {
  return FarPointer{static_cast<uint16_t>(value & 0xFFFF), static_cast<uint16_t>(value >> 16)};
}

}  // namespace

FarPointer ReadVector(uint8_t number) {
  uint32_t value;
  // POPFW puts the interrupt flag back as the caller had it, so a read between CLI and STI leaves
  // interrupts off. Vector 9 lies at 9 x 4 = 0024h.
  asm volatile("pushfw\n\tcli\n\tmovw %w1, %%fs\n\tmovl %%fs:(%2), %0\n\tpopfw"
               : "=r"(value)
               : "r"(uint16_t{0}), "r"(uint32_t{number} * 4u)
               : "memory");
  return FromDword(value);
}

void WriteVector(uint8_t number, FarPointer handler) {
  const uint32_t value = (uint32_t{handler.segment} << 16) | handler.offset;
  asm volatile("pushfw\n\tcli\n\tmovw %w0, %%gs\n\tmovl %2, %%gs:(%1)\n\tpopfw"
               :
               : "r"(uint16_t{0}), "r"(uint32_t{number} * 4u), "r"(value)
               : "memory");
}

FarPointer DosGetVector(uint8_t number) {
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  uint16_t offset;
  uint16_t segment;
  // DOS answers in ES:BX; ES is put back because compiled code needs it equal to DS.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es" : "+a"(ax), "=b"(offset), "=r"(segment));
  return FarPointer{offset, segment};
}

void DosSetVector(uint8_t number, FarPointer handler) {
  // DOS takes the handler from DS:DX, so DS is changed just around the call.
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(static_cast<uint16_t>(0x2500 | number)), "d"(handler.offset), "r"(handler.segment)
               : "memory");
}

// The memory clobber keeps the compiler from moving loads and stores across CLI. Pairs do not
// nest: the first STI turns interrupts on.
void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

}  // namespace platform
