// The fixed PC of the hosted backends: its profile, the vector table in memory,
// idle ports and the video requests of a colour VGA that nothing watches. No
// operating system here.
#include "platform/common/fixed_machine.h"

#include "frame/handlers.h"

namespace platform {
namespace {

constexpr uint16_t kProgramSegment = 0x1000;
constexpr uint16_t kMemoryTopSegment = 0xA000;  // 640 KB
constexpr uint16_t kProgramHandlerSegment = 0x1000;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint8_t kCtrlBreakMakeCode = 0x46;
constexpr uint8_t kCtrlFlag = 0x04;

// The PC's memory: string memory, then the vector table, whose vectors taken
// over at the start make the page after string memory one that a run touches
// anyway, so that whatever the program keeps after it adds no page of its own.
// A vector never written holds its BIOS entry, worked out when it is read, so
// that the start of a run fills no table.
struct FixedMemory {
  alignas(16) uint8_t stringMemory[65536] = {};
  bool vectorWritten[256] = {};
  FarPointer vectors[256] = {};
};
constinit FixedMemory gMemory;

volatile uint8_t gScanCode = 0;
volatile uint8_t gKeyboardFlags = 0;
uint8_t gSystemControl = 0;
uint8_t gRetraceToggle = 0;
uint16_t gControlWord = 0x037F;

}  // namespace

void PressCtrlBreak() {
  gScanCode = kCtrlBreakMakeCode;
  gKeyboardFlags = kCtrlFlag;
  KeyboardHandler();
}

DosVersion GetDosVersion() { return DosVersion{5, 0}; }

uint16_t ProgramSegment() { return kProgramSegment; }

// A hosted program ends as its host's processes end: there is no DOS 1.x.
void EndProcessWithoutCode() { EndProcess(0); }

// A hosted machine has no DOS break checking: the host's break keys are
// Ctrl+Break.
bool ReadBreakChecking() { return false; }
void SetBreakChecking(bool on) { (void)on; }

ResizeReply ResizeMemoryBlock(uint16_t segment, uint16_t paragraphs) {
  ResizeReply reply;
  const uint32_t largest = kMemoryTopSegment - uint32_t{segment};
  if (paragraphs > largest) {
    reply.failed = true;
    reply.errorCode = kDosInsufficientMemory;
    reply.largestParagraphs = static_cast<uint16_t>(largest);
  }
  return reply;
}

MemorySpan StringMemorySpan(uint16_t memoryTop, uint32_t limitBytes) {
  (void)memoryTop;  // the host's memory top is far above what string memory may take
  MemorySpan span;
  span.base = gMemory.stringMemory;
  span.sizeBytes = limitBytes < sizeof gMemory.stringMemory ? limitBytes : sizeof gMemory.stringMemory;
  return span;
}

ProcessorClass ProbeProcessorClass() { return ProcessorClass::I80286OrLater; }
uint8_t ProbeCoprocessorStatusLowByte() { return 0; }
uint16_t EquipmentWord() { return 0x0022; }  // coprocessor present, 80 x 25 colour
void InitialiseCoprocessor() { gControlWord = 0x037F; }
uint16_t ReadCoprocessorControlWord() { return gControlWord; }
void LoadCoprocessorControlWord(uint16_t word) { gControlWord = word; }
CoprocessorEnvironment StoreCoprocessorEnvironment() {
  CoprocessorEnvironment environment;
  environment.controlWord = gControlWord;
  return environment;
}

FarPointer HandlerAddress(Vector vector) {
  return FarPointer{static_cast<uint16_t>(0x0100 + static_cast<uint8_t>(vector) * 16), kProgramHandlerSegment};
}

FarPointer ReadVector(uint8_t number) {
  if (!gMemory.vectorWritten[number]) return FarPointer{static_cast<uint16_t>(number * 4), kBiosSegment};
  return gMemory.vectors[number];
}

void WriteVector(uint8_t number, FarPointer handler) {
  gMemory.vectors[number] = handler;
  gMemory.vectorWritten[number] = true;
  const Vector vector = static_cast<Vector>(number);
  if (vector != Vector::Keyboard && vector != Vector::CriticalError) return;  // the vectors the host watches
  VectorChanged(vector, handler == HandlerAddress(vector));
}

FarPointer DosGetVector(uint8_t number) { return ReadVector(number); }
void DosSetVector(uint8_t number, FarPointer handler) { WriteVector(number, handler); }

void DisableInterrupts() {}
void EnableInterrupts() {}
void ChainInterrupt(FarPointer previous) { (void)previous; }  // the host has no BIOS to pass a key to

uint8_t ReadPort(uint16_t port) {
  switch (port) {
    case 0x60: return gScanCode;
    case 0x61: return gSystemControl;
    case 0x3DA: return gRetraceToggle ^= 0x09;  // retrace comes and goes
    default: return 0xFF;
  }
}

void WritePort(uint16_t port, uint8_t value) {
  if (port == 0x61) gSystemControl = value;
}

uint8_t BiosKeyboardFlags() { return gKeyboardFlags; }

VideoModeInfo ReadVideoMode() { return VideoModeInfo{3, 80, 0}; }
EgaInfo ReadEgaInfo() { return EgaInfo{true, false}; }
DisplayCombination ReadDisplayCombination() { return DisplayCombination{true, 8}; }  // colour VGA
CursorState ReadCursor(uint8_t page) {
  (void)page;
  return CursorState{0, 0, 0x0607};
}
void SetCursorShape(uint16_t shape) { (void)shape; }
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  (void)page;
  (void)row;
  (void)column;
}
void SetVideoMode(uint8_t mode) { (void)mode; }
void SetAllPaletteRegisters(const uint8_t registersAndBorder[17]) { (void)registersAndBorder; }
void WriteCharacterGraphics(uint8_t page, uint8_t character, uint8_t colour) {
  (void)page;
  (void)character;
  (void)colour;
}

}  // namespace platform
