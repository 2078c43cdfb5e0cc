// The program's place in memory: the DOS version, the PSP, growing the memory
// block (4Ah), where string memory lies, the environment block, break checking
// (33h) and the end of the process (4Ch, or INT 20h under DOS 1.x).
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

// From the linker script: the end of the fixed data and the stack, as an address.
extern "C" char __fixed_data_end[];

namespace platform {
namespace {

constexpr uint16_t kPspEnvironmentSegment = 0x2C;
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint16_t kLargestEnvironmentBytes = 32768;
constexpr uint8_t kMemoryBlockMark = 'M', kLastMemoryBlockMark = 'Z';

struct EnvironmentBlock {
  bool measured = false;
  uint16_t segment = 0;
  uint16_t sizeBytes = 0;
};
EnvironmentBlock gEnvironment;
char gEnvironmentHead[kEnvironmentHeadBytes + 1];  // the entry handed over last, as far as a caller reads it

// How far the block may be read: the memory block DOS keeps it in, as its arena
// header just below it says, or 32 KB when that header is not recognised.
uint16_t EnvironmentReadLimit(uint16_t segment) {
  const uint16_t header = static_cast<uint16_t>(segment - 1);
  const uint8_t mark = dos::LoadFarByte(header, 0);
  if (mark != kMemoryBlockMark && mark != kLastMemoryBlockMark) return kLargestEnvironmentBytes;
  const uint32_t blockBytes = uint32_t{dos::LoadFarWord(header, 3)} * 16;
  return static_cast<uint16_t>(blockBytes < kLargestEnvironmentBytes ? blockBytes : kLargestEnvironmentBytes);
}

// The block ends with the empty entry: the first zero that follows a zero (or
// stands first).
const EnvironmentBlock& Environment() {
  if (gEnvironment.measured) return gEnvironment;
  gEnvironment.measured = true;
  gEnvironment.segment = dos::LoadFarWord(ProgramSegment(), kPspEnvironmentSegment);
  if (gEnvironment.segment == 0) return gEnvironment;
  const uint16_t limit = EnvironmentReadLimit(gEnvironment.segment);
  uint8_t previous = 0;
  for (uint16_t offset = 0; offset < limit; ++offset) {
    const uint8_t byte = dos::LoadFarByte(gEnvironment.segment, offset);
    if (byte == 0 && previous == 0) {
      gEnvironment.sizeBytes = static_cast<uint16_t>(offset + 1);
      return gEnvironment;
    }
    previous = byte;
  }
  gEnvironment.sizeBytes = limit;
  return gEnvironment;
}

}  // namespace

DosVersion GetDosVersion() {
  dos::DosRegisters registers;
  registers.ax = 0x3000;
  dos::CallDos(registers);
  return DosVersion{static_cast<uint8_t>(registers.ax & 0xFF), static_cast<uint8_t>(registers.ax >> 8)};
}

uint16_t ProgramSegment() { return dos::CodeSegment(); }  // a .COM runs in its PSP's segment

ResizeReply ResizeMemoryBlock(uint16_t segment, uint16_t paragraphs) {
  uint16_t ax = 0x4A00;
  uint16_t bx = paragraphs;
  bool carry;
  asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+b"(bx), "=@ccc"(carry)
               : "r"(segment)
               : "memory");
  ResizeReply reply;
  reply.failed = carry;
  if (carry) {
    reply.errorCode = ax;
    reply.largestParagraphs = bx;
  }
  return reply;
}

MemorySpan StringMemorySpan(uint16_t memoryTop, uint32_t limitBytes) {
  const uint32_t base = reinterpret_cast<uintptr_t>(__fixed_data_end);  // already a multiple of 8
  const uint16_t programSegment = ProgramSegment();
  const uint32_t blockBytes = memoryTop > programSegment ? (uint32_t{memoryTop} - programSegment) * 16 : 0;
  const uint32_t end = blockBytes < kSegmentBytes ? blockBytes : kSegmentBytes;
  MemorySpan span;
  span.base = reinterpret_cast<uint8_t*>(__fixed_data_end);
  span.sizeBytes = end > base ? end - base : 0;
  if (span.sizeBytes > limitBytes) span.sizeBytes = limitBytes;
  return span;
}

// The cursor is a byte offset into the block, which lies in a segment of its
// own: the head of each entry is copied into the program's segment, where the
// caller can read it, and ended with a zero.
const char* NextEnvironmentEntry(uint16_t& cursor) {
  const EnvironmentBlock& block = Environment();
  uint16_t at = cursor;
  uint16_t copied = 0;
  for (; at < block.sizeBytes; ++at) {
    const uint8_t byte = dos::LoadFarByte(block.segment, at);
    if (byte == 0) break;
    if (copied < kEnvironmentHeadBytes) gEnvironmentHead[copied++] = static_cast<char>(byte);
  }
  if (copied == 0) return nullptr;  // the closing empty entry, or the block's end
  gEnvironmentHead[copied] = 0;
  cursor = at < block.sizeBytes ? static_cast<uint16_t>(at + 1) : at;
  return gEnvironmentHead;
}

void EndProcess(uint8_t exitCode) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | exitCode)));
  __builtin_unreachable();
}

// INT 20h takes the PSP's segment from CS, which a .COM's code always has.
void EndProcessWithoutCode() {
  asm volatile("int $0x20");
  __builtin_unreachable();
}

bool ReadBreakChecking() {
  dos::DosRegisters registers;
  registers.ax = 0x3300;
  dos::CallDos(registers);
  return (registers.dx & 0xFF) != 0;
}

void SetBreakChecking(bool on) {
  dos::DosRegisters registers;
  registers.ax = 0x3301;
  registers.dx = on ? 1 : 0;
  dos::CallDos(registers);
}

}  // namespace platform
