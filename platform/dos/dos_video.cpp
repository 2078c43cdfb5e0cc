// The video BIOS (INT 10h functions 00h, 01h, 02h, 03h, 09h, 0Fh, 1002h, 12h and
// 1Ah) and display memory, one word per store or load through GS or FS.
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct VideoRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
};

// Some video BIOSes do not keep BP, SI or DI; BP is kept here, SI and DI are
// given up to the call. Inline, like dos::CallDos, so that each request loads
// its registers directly.
[[gnu::always_inline]] inline void CallVideoBios(VideoRegisters& registers) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(registers.ax), "+b"(registers.bx), "+c"(registers.cx), "+d"(registers.dx)
               :
               : "si", "di", "memory", "cc");
}

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
uint16_t Pair(uint8_t high, uint8_t low) { return static_cast<uint16_t>((high << 8) | low); }

}  // namespace

VideoModeInfo ReadVideoMode() {
  VideoRegisters registers;
  registers.ax = 0x0F00;
  CallVideoBios(registers);
  // Bit 7 of the mode only says the last mode set kept display memory.
  return VideoModeInfo{static_cast<uint8_t>(registers.ax & 0x7F), High(registers.ax), High(registers.bx)};
}

EgaInfo ReadEgaInfo() {
  VideoRegisters registers;
  registers.ax = 0x1200;
  registers.bx = 0x0010;
  CallVideoBios(registers);
  EgaInfo info;
  info.present = Low(registers.bx) != 0x10;
  info.monochrome = info.present && High(registers.bx) == 1;
  return info;
}

DisplayCombination ReadDisplayCombination() {
  VideoRegisters registers;
  registers.ax = 0x1A00;
  CallVideoBios(registers);
  DisplayCombination combination;
  combination.supported = Low(registers.ax) == 0x1A;
  combination.activeCode = Low(registers.bx);
  return combination;
}

CursorState ReadCursor(uint8_t page) {
  VideoRegisters registers;
  registers.ax = 0x0300;
  registers.bx = Pair(page, 0);
  CallVideoBios(registers);
  return CursorState{High(registers.dx), Low(registers.dx), registers.cx};
}

void SetCursorShape(uint16_t shape) {
  VideoRegisters registers;
  registers.ax = 0x0100;
  registers.cx = shape;
  CallVideoBios(registers);
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  VideoRegisters registers;
  registers.ax = 0x0200;
  registers.bx = Pair(page, 0);
  registers.dx = Pair(row, column);
  CallVideoBios(registers);
}

void SetVideoMode(uint8_t mode) {
  VideoRegisters registers;
  registers.ax = mode;
  CallVideoBios(registers);
}

void SetAllPaletteRegisters(const uint8_t registersAndBorder[17]) {
  VideoRegisters registers;  // the table at ES:DX, and ES is DS
  registers.ax = 0x1002;
  registers.dx = dos::NearOffset(registersAndBorder);
  CallVideoBios(registers);
}

void WriteCharacterGraphics(uint8_t page, uint8_t character, uint8_t colour) {
  VideoRegisters registers;
  registers.ax = Pair(0x09, character);
  registers.bx = Pair(page, colour);
  registers.cx = 1;
  CallVideoBios(registers);
}

void StoreDisplayWord(uint16_t segment, uint16_t offset, uint16_t cell) { dos::StoreFarWord(segment, offset, cell); }

uint16_t LoadDisplayWord(uint16_t segment, uint16_t offset) { return dos::LoadFarWord(segment, offset); }

}  // namespace platform
