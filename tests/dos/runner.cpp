// RUNNER.COM: runs the program under test the way the DOS suite needs it and
// writes down what it left behind.
//
//   RUNNER <ticks> [/M<paragraphs>] <program> [its command tail]
//
// with the ticks in decimal, or - to leave the clock alone; /M leaves about
// that many paragraphs of free memory for the program (its environment takes a
// few of them).
//
// It clears the screen and puts the cursor at row 5, column 10; fills free
// memory with junk; sets the BIOS tick count right after a tick edge; runs the
// program (4Bh); then writes REPORT.TXT (exit code and termination type from
// 4Dh, the cursor before and after, every interrupt vector that differs from
// before, but for 22h, which DOS sets to the runner's return address) and
// SCREEN.BIN (the 4,000 bytes at B800:0000).
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/real_mode.h"

extern "C" [[noreturn]] void DosProgramStart();
extern "C" uint32_t RunnerExec(uint16_t name, uint16_t parameterBlock);
extern "C" char __fixed_data_paragraphs[];  // from the linker script

namespace {

constexpr uint16_t kScreenSegment = 0xB800;
constexpr uint16_t kScreenBytes = 4000;
constexpr uint8_t kStartRow = 5;
constexpr uint8_t kStartColumn = 10;
constexpr uint32_t kJunk = 0xDB6DB6DBu;
// DOS points 22h at the runner's own return address on every 4Bh.
constexpr uint16_t kTerminateVector = 0x22;

struct Cursor {
  uint8_t row = 0;
  uint8_t column = 0;
  uint16_t shape = 0;
};

struct Arguments {
  bool setTicks = false;
  uint32_t ticks = 0;
  uint16_t freeParagraphs = 0;  // 0: all that there is
  char program[80] = {};
  uint8_t childTail[128] = {0, 0x0D};  // a length byte, the text, CR
};

// Large buffers live in the zeroed data: the stack holds only 1,024 bytes.
uint32_t gVectorsBefore[256];
uint8_t gScreen[kScreenBytes];
char gReport[4096];
uint16_t gReportLength = 0;
uint8_t gBlankControlBlock[37];

uint16_t Psp() { return dos::CodeSegment(); }

Arguments ParseCommandTail() {
  Arguments arguments;
  const uint8_t length = dos::LoadFarByte(Psp(), 0x80);
  uint16_t at = 0;
  auto next = [&]() {
    return at < length ? static_cast<char>(dos::LoadFarByte(Psp(), static_cast<uint16_t>(0x81 + at))) : '\0';
  };
  while (next() == ' ') ++at;
  if (next() == '-') {
    ++at;
  } else {
    arguments.setTicks = true;
    while (next() >= '0' && next() <= '9') {
      arguments.ticks = arguments.ticks * 10 + static_cast<uint32_t>(next() - '0');
      ++at;
    }
  }
  while (next() == ' ') ++at;
  if (next() == '/') {
    at = static_cast<uint16_t>(at + 2);  // "/M"
    while (next() >= '0' && next() <= '9') {
      arguments.freeParagraphs = static_cast<uint16_t>(arguments.freeParagraphs * 10 + (next() - '0'));
      ++at;
    }
    while (next() == ' ') ++at;
  }
  size_t out = 0;
  while (next() != '\0' && next() != ' ' && next() != '\r' && out + 1 < sizeof arguments.program) {
    arguments.program[out++] = next();
    ++at;
  }
  // The rest of the tail, from its blank on, is the program's own.
  uint8_t tailLength = 0;
  while (next() != '\0' && next() != '\r' && tailLength + 2 < static_cast<int>(sizeof arguments.childTail)) {
    arguments.childTail[1 + tailLength++] = static_cast<uint8_t>(next());
    ++at;
  }
  arguments.childTail[0] = tailLength;
  arguments.childTail[1 + tailLength] = 0x0D;
  return arguments;
}

void Append(const char* text) {
  while (*text != '\0' && gReportLength < sizeof gReport) gReport[gReportLength++] = *text++;
}

void AppendDecimal(uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char text[11] = {};
  for (int index = 0; index < count; ++index) text[index] = digits[count - 1 - index];
  Append(text);
}

void AppendHex(uint32_t value, int digits) {
  char text[9] = {};
  for (int index = 0; index < digits; ++index) {
    const uint32_t nibble = (value >> (4 * (digits - 1 - index))) & 0xF;
    text[index] = static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
  }
  Append(text);
}

void AppendFarPointer(uint32_t vector) {
  AppendHex(vector >> 16, 4);
  Append(":");
  AppendHex(vector & 0xFFFF, 4);
}

void WriteWholeFile(const char* name, const void* bytes, uint16_t count) {
  dos::DosRegisters registers;
  registers.ax = 0x3C00;
  registers.dx = dos::NearOffset(name);
  if (dos::CallDos(registers)) return;
  const uint16_t handle = registers.ax;
  registers = dos::DosRegisters{};
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = count;
  registers.dx = dos::NearOffset(bytes);
  dos::CallDos(registers);
  registers = dos::DosRegisters{};
  registers.ax = 0x3E00;
  registers.bx = handle;
  dos::CallDos(registers);
}

uint16_t VideoBios(uint16_t ax, uint16_t bx, uint16_t& cx, uint16_t& dx) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "si", "di", "memory", "cc");
  return ax;
}

Cursor ReadCursor() {
  uint16_t cx = 0;
  uint16_t dx = 0;
  VideoBios(0x0300, 0, cx, dx);
  return Cursor{static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx & 0xFF), cx};
}

void ClearScreenAndPlaceCursor() {
  uint16_t cx = 0;
  uint16_t dx = 0;
  VideoBios(0x0003, 0, cx, dx);
  dx = static_cast<uint16_t>((kStartRow << 8) | kStartColumn);
  VideoBios(0x0200, 0, cx, dx);
}

uint32_t ReadTicks() {
  uint16_t ax = 0;
  uint16_t high;
  uint16_t low;
  asm volatile("int $0x1A" : "+a"(ax), "=c"(high), "=d"(low) : : "cc");
  return (uint32_t{high} << 16) | low;
}

// Sets the count right after the count changes, so that a whole tick is left
// before the next one.
void SetTicksAtEdge(uint32_t ticks) {
  const uint32_t start = ReadTicks();
  while (ReadTicks() == start) {
  }
  asm volatile("int $0x1A"
               :
               : "a"(uint16_t{0x0100}), "c"(static_cast<uint16_t>(ticks >> 16)),
                 "d"(static_cast<uint16_t>(ticks & 0xFFFF))
               : "cc");
}

// Gives back what the runner does not need, then fills the free memory with junk.
void ShrinkAndFillFreeMemory() {
  uint16_t ax = 0x4A00;
  uint16_t bx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__fixed_data_paragraphs));
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax), "+b"(bx)
               : "r"(Psp())
               : "cc", "memory");
  dos::DosRegisters registers;
  registers.ax = 0x4800;
  registers.bx = 0xFFFF;
  dos::CallDos(registers);  // fails and names the largest block
  const uint16_t paragraphs = registers.bx;
  registers.ax = 0x4800;
  if (dos::CallDos(registers)) return;
  const uint16_t block = registers.ax;
  for (uint16_t paragraph = 0; paragraph < paragraphs; ++paragraph) {
    const uint16_t segment = static_cast<uint16_t>(block + paragraph);
    for (uint16_t offset = 0; offset < 16; offset = static_cast<uint16_t>(offset + 4))
      dos::StoreFarDword(segment, offset, kJunk);
  }
  ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tint $0x21\n\tpopw %%es" : "+a"(ax) : "r"(block) : "cc", "memory");
}

// Takes all free memory but `paragraphs` (and the header of the block taken),
// so that the program gets the rest; the block goes with the runner.
void LeaveFreeParagraphs(uint16_t paragraphs) {
  dos::DosRegisters registers;
  registers.ax = 0x4800;
  registers.bx = 0xFFFF;
  dos::CallDos(registers);  // fails and names the largest block
  if (registers.bx <= paragraphs + 1) return;
  registers.bx = static_cast<uint16_t>(registers.bx - paragraphs - 1);
  registers.ax = 0x4800;
  dos::CallDos(registers);
}

void AppendCursor(const char* label, const Cursor& cursor) {
  Append(label);
  AppendDecimal(cursor.row);
  Append(" ");
  AppendDecimal(cursor.column);
  Append(" ");
  AppendHex(cursor.shape, 4);
  Append("\r\n");
}

[[noreturn]] void Run() {
  static Arguments arguments;  // kept off the stack
  arguments = ParseCommandTail();
  ShrinkAndFillFreeMemory();
  if (arguments.freeParagraphs != 0) LeaveFreeParagraphs(arguments.freeParagraphs);
  ClearScreenAndPlaceCursor();
  for (uint16_t number = 0; number < 256; ++number)
    gVectorsBefore[number] = dos::LoadFarDword(0, static_cast<uint16_t>(number * 4));
  const Cursor before = ReadCursor();

  uint16_t parameterBlock[7] = {};
  parameterBlock[1] = dos::NearOffset(arguments.childTail);
  parameterBlock[2] = Psp();
  parameterBlock[3] = dos::NearOffset(gBlankControlBlock);
  parameterBlock[4] = Psp();
  parameterBlock[5] = dos::NearOffset(gBlankControlBlock);
  parameterBlock[6] = Psp();
  if (arguments.setTicks) SetTicksAtEdge(arguments.ticks);
  const uint32_t execAnswer = RunnerExec(dos::NearOffset(arguments.program), dos::NearOffset(parameterBlock));

  const Cursor after = ReadCursor();
  for (uint16_t offset = 0; offset < kScreenBytes; offset = static_cast<uint16_t>(offset + 2)) {
    const uint16_t cell = dos::LoadFarWord(kScreenSegment, offset);
    gScreen[offset] = static_cast<uint8_t>(cell & 0xFF);
    gScreen[offset + 1] = static_cast<uint8_t>(cell >> 8);
  }
  if (execAnswer != 0) {
    Append("exec-error ");
    AppendDecimal(execAnswer & 0xFFFF);
    Append("\r\n");
  } else {
    dos::DosRegisters registers;
    registers.ax = 0x4D00;
    dos::CallDos(registers);
    Append("exit ");
    AppendDecimal(registers.ax & 0xFF);
    Append("\r\ntype ");
    AppendDecimal(registers.ax >> 8);
    Append("\r\n");
  }
  AppendCursor("cursor-before ", before);
  AppendCursor("cursor-after ", after);
  for (uint16_t number = 0; number < 256; ++number) {
    const uint32_t now = dos::LoadFarDword(0, static_cast<uint16_t>(number * 4));
    if (now == gVectorsBefore[number] || number == kTerminateVector) continue;
    Append("vector ");
    AppendHex(number, 2);
    Append(" ");
    AppendFarPointer(gVectorsBefore[number]);
    Append(" ");
    AppendFarPointer(now);
    Append("\r\n");
  }
  WriteWholeFile("SCREEN.BIN", gScreen, kScreenBytes);
  WriteWholeFile("REPORT.TXT", gReport, gReportLength);
  asm volatile("int $0x21" : : "a"(uint16_t{0x4C00}));
  __builtin_unreachable();
}

}  // namespace

extern "C" void DosProgramStart() { Run(); }
