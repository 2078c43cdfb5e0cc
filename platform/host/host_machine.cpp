// The machine that a POSIX host stands for: a fixed profile that passes the
// start-up checks, the process's own environment as the environment block, and
// the terminal's break keys (SIGINT, SIGQUIT) as Ctrl+Break. Only POSIX here.
//
// There is no PC hardware: the vector table is kept in memory; putting the
// program's keyboard handler into vector 9 makes SIGINT and SIGQUIT reach it (as
// Ctrl+Break, which it absorbs), and putting the old vector back restores what
// they did before. Palette, timer and speaker requests do nothing.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "frame/handlers.h"
#include "platform/host/host_environment.h"
#include "platform/host/host_process.h"
#include "platform/host/host_terminal.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr uint16_t kProgramSegment = 0x1000;
constexpr uint16_t kMemoryTopSegment = 0xA000;  // 640 KB
constexpr uint16_t kProgramHandlerSegment = 0x1000;
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint8_t kCtrlBreakMakeCode = 0x46;
constexpr uint8_t kCtrlFlag = 0x04;

alignas(16) uint8_t gStringMemory[65536];

// The environment block is the list main was given, entry by entry; the cursor
// counts its entries, and the block ends after 65,535 entries at the most. An
// empty entry, which a DOS block cannot hold, is handed over as it is: it names
// nothing. Taking the list from main, not from the C library's variable, spares
// the dynamic loader a symbol lookup at start.
constexpr uint16_t kLastEnvironmentCursor = 0xFFFF;
char* const* gEnvironmentEntries = nullptr;

// Where EndProcess takes the run back to RunProgram, and the code it brings.
void* gEndOfRun[5];
bool gRunning = false;
uint8_t gExitCode = 0;

FarPointer gVectors[256];
bool gVectorsReady = false;
struct sigaction gOldInterrupt {};
struct sigaction gOldQuit {};
bool gBreakHandlersInstalled = false;

// How many break signals are being handled right now: inside a handler the
// process may end only through calls that are safe there.
volatile sig_atomic_t gSignalsInProgress = 0;

volatile uint8_t gScanCode = 0;
volatile uint8_t gKeyboardFlags = 0;
uint8_t gSystemControl = 0;
uint8_t gRetraceToggle = 0;
uint16_t gControlWord = 0x037F;

void EnsureVectors() {
  if (gVectorsReady) return;
  for (uint16_t number = 0; number < 256; ++number) {
    gVectors[number] = FarPointer{static_cast<uint16_t>(number * 4), kBiosSegment};
  }
  gVectorsReady = true;
}

void OnBreakSignal(int) {
  gSignalsInProgress = gSignalsInProgress + 1;
  // The terminal's break key arrives as the Ctrl+Break key event.
  gScanCode = kCtrlBreakMakeCode;
  gKeyboardFlags = kCtrlFlag;
  KeyboardHandler();
  gSignalsInProgress = gSignalsInProgress - 1;
}

}  // namespace

void InstallBreakHandlers() {
  if (gBreakHandlersInstalled) return;
  struct sigaction action {};  // zeroed: an empty mask, no flags
  action.sa_handler = OnBreakSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gOldInterrupt);
  sigaction(SIGQUIT, &action, &gOldQuit);
  gBreakHandlersInstalled = true;
}

void RestoreBreakHandlers() {
  if (!gBreakHandlersInstalled) return;
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  sigaction(SIGQUIT, &gOldQuit, nullptr);
  gBreakHandlersInstalled = false;
}

DosVersion GetDosVersion() { return DosVersion{5, 0}; }

uint16_t ProgramSegment() { return kProgramSegment; }

ResizeReply ResizeMemoryBlock(uint16_t segment, uint16_t paragraphs) {
  ResizeReply reply;
  const uint32_t largest = kMemoryTopSegment - uint32_t{segment};
  if (paragraphs > largest) {
    reply.failed = true;
    reply.errorCode = 8;  // insufficient memory
    reply.largestParagraphs = static_cast<uint16_t>(largest);
  }
  return reply;
}

MemorySpan StringMemorySpan(uint16_t memoryTop, uint32_t limitBytes) {
  (void)memoryTop;  // the host's memory top is far above what string memory may take
  MemorySpan span;
  span.base = gStringMemory;
  span.sizeBytes = limitBytes < sizeof gStringMemory ? limitBytes : sizeof gStringMemory;
  return span;
}

void UseEnvironment(char* const* entries) { gEnvironmentEntries = entries; }

const char* NextEnvironmentEntry(uint16_t& cursor) {
  char* const* const entries = gEnvironmentEntries;
  if (entries == nullptr) return nullptr;
  if (cursor == kLastEnvironmentCursor || entries[cursor] == nullptr) return nullptr;
  return entries[cursor++];
}

uint8_t RunProgram(void (*entry)()) {
  if (__builtin_setjmp(gEndOfRun) == 0) {
    gRunning = true;
    entry();
  }
  gRunning = false;
  return gExitCode;
}

void EndProcess(uint8_t exitCode) {
  RestoreBreakHandlers();
  FlushTerminal();
  // Outside a signal handler the process ends as a C program ends, so that
  // libraries loaded into it (a preloaded one included) run their own clean-up;
  // the program itself registers none. The run goes back to main, which
  // returns the code: that spares exit a lazy binding of its own.
  if (gSignalsInProgress != 0) _exit(exitCode);
  if (!gRunning) exit(exitCode);
  gExitCode = exitCode;
#if defined(__SANITIZE_ADDRESS__)
  __asan_handle_no_return();  // the frames left behind are no longer in use
#endif
  __builtin_longjmp(gEndOfRun, 1);
}

void EndProcessWithoutCode() { EndProcess(0); }

// The host has no DOS break checking: the terminal's break keys are Ctrl+Break.
bool ReadBreakChecking() { return false; }
void SetBreakChecking(bool on) { (void)on; }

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
  EnsureVectors();
  return gVectors[number];
}

void WriteVector(uint8_t number, FarPointer handler) {
  EnsureVectors();
  gVectors[number] = handler;
  if (number != static_cast<uint8_t>(Vector::Keyboard)) return;
  if (handler == HandlerAddress(Vector::Keyboard)) {
    InstallBreakHandlers();
  } else {
    RestoreBreakHandlers();
  }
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
