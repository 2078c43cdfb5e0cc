// The platform layer: every request that the program makes of the outside world.
//
// The core (greeting/, channels/, frame/) reaches MS-DOS, the BIOS, the hardware
// and the machine's memory only through these functions. Each build links exactly
// one backend: host/ (POSIX, with its system calls filled for Linux by linux/),
// windows/ (Win32), sim/ (the simulated PC used by the tests) or dos/ (real
// mode); common/ holds what the host and Windows backends share. Every backend
// answers in DOS terms (dos_codes.h): a carry flag with a DOS error code, byte
// counts, 32-bit file positions, and critical errors reported to the frame's
// critical-error handler during the request, as DOS reports them through
// interrupt 24h. Nothing here throws; nothing here allocates from the C++ library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/dos_codes.h"

namespace platform {

// ---------------------------------------------------------------- file requests
// The answer of one DOS file request. `failed` is the carry flag; `errorCode` is
// the DOS error code in AX when it is set. `value` is the handle (3Ch, 3Dh), the
// byte count (3Fh, 40h) or the new file position DX:AX (42h).
struct FileReply {
  bool failed = false;
  uint16_t errorCode = 0;
  uint32_t value = 0;
};

// The answer of a request that succeeded with `value`, and of one that failed
// with DOS error code `dosErrorCode` (dos_codes.h).
constexpr FileReply SucceededWith(uint32_t value) {
  FileReply reply;
  reply.value = value;
  return reply;
}
constexpr FileReply FailedWith(uint16_t dosErrorCode) {
  FileReply reply;
  reply.failed = true;
  reply.errorCode = dosErrorCode;
  return reply;
}

// `name` is an ASCIIZ path as DOS takes it (the caller has upper-cased it).
FileReply CreateFile(const char* name, uint16_t attribute);                       // 3Ch
FileReply OpenFile(const char* name, uint8_t accessCode);                         // 3Dh
FileReply CloseFile(uint16_t handle);                                             // 3Eh
FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes);        // 3Fh
FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes);  // 40h
// Method 0 takes `distance` as unsigned, methods 1 and 2 as signed (CX:DX).
FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance);  // 42h
// The run has failed: a file that a backend makes whole (written elsewhere and
// put in place at its close) is discarded at its close from now on, so that
// the earlier file stays as it was. DOS, which writes in place, does nothing.
void DiscardFilesBeingMade();

// ---------------------------------------------------------------- clock
struct TimeOfDay {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};
TimeOfDay GetTimeOfDay();  // DOS 2Ch
uint32_t ReadTickCount();  // BIOS 1Ah function 0: ticks of 65,536 / 1,193,180 s since midnight

// ---------------------------------------------------------------- DOS services
struct DosVersion {
  uint8_t major = 0;  // 0 under DOS 1.x
  uint8_t minor = 0;
};
DosVersion GetDosVersion();  // 30h

uint16_t ProgramSegment();  // the segment of the program segment prefix

struct ResizeReply {
  bool failed = false;
  uint16_t errorCode = 0;
  uint16_t largestParagraphs = 0;  // BX after a failed resize: the largest size DOS allows
};
ResizeReply ResizeMemoryBlock(uint16_t segment, uint16_t paragraphs);  // 4Ah

// Where string memory lies once the memory top is known: it begins after the
// program's fixed data and extends to `memoryTop` (a paragraph address), but to no
// more than `limitBytes`.
struct MemorySpan {
  uint8_t* base = nullptr;
  uint32_t sizeBytes = 0;
};
MemorySpan StringMemorySpan(uint16_t memoryTop, uint32_t limitBytes);

// The DOS environment block named in the PSP, read entry by entry: a run of
// zero-ended entries closed by an empty entry. NextEnvironmentEntry answers the
// entry at `cursor` as zero-ended characters, of which a caller reads no more
// than kEnvironmentHeadBytes, and moves `cursor` on to the next entry. Cursor 0
// is the first entry; any other cursor is one that an earlier answer left, and
// what it counts is the backend's own. Once the block has ended (its closing
// empty entry, or its last byte when it has none) the answer is nullptr, and so
// is every later one. A host may hand over an empty entry: it names nothing.
constexpr uint16_t kEnvironmentHeadBytes = 16;
const char* NextEnvironmentEntry(uint16_t& cursor);

[[noreturn]] void EndProcess(uint8_t exitCode);  // 4Ch
// INT 20h: the end that DOS 1.x knows, with no exit code. DOS 1.x has no
// function 4Ch: it answers it as an unknown function and returns.
[[noreturn]] void EndProcessWithoutCode();

// DOS break checking (33h): while it is on, DOS looks for a Ctrl-C in the
// keyboard buffer at its requests and, finding one, ends the process through
// interrupt 23h, putting back only vectors 22h to 24h. DOS 2.0 and later.
bool ReadBreakChecking();
void SetBreakChecking(bool on);

// ---------------------------------------------------------------- processor, coprocessor
enum class ProcessorClass : uint8_t { I8086, I80286OrLater };
ProcessorClass ProbeProcessorClass();  // the push-SP test

// The 8086-class probe: FNINIT, FNSTSW over a word holding FFFFh, a delay of 20
// rounds; the low byte of that word.
uint8_t ProbeCoprocessorStatusLowByte();
uint16_t EquipmentWord();                        // BIOS interrupt 11h
void InitialiseCoprocessor();                    // FNINIT
uint16_t ReadCoprocessorControlWord();           // FNSTCW
void LoadCoprocessorControlWord(uint16_t word);  // FLDCW

// ---------------------------------------------------------------- interrupt vectors
struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

// The vectors that the program takes over, and where the backend keeps the
// program's own handler for each.
enum class Vector : uint8_t {
  DivideFault = 0x00,
  NonMaskable = 0x02,
  OverflowTrap = 0x04,
  Timer = 0x08,
  Keyboard = 0x09,
  CriticalError = 0x24,
};
FarPointer HandlerAddress(Vector vector);

// Direct access to the interrupt vector table (each vector read or written whole).
FarPointer ReadVector(uint8_t number);
void WriteVector(uint8_t number, FarPointer handler);
// The same through DOS functions 35h and 25h.
FarPointer DosGetVector(uint8_t number);
void DosSetVector(uint8_t number, FarPointer handler);

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI

// Passes the interrupt in progress on to a previous handler unchanged.
void ChainInterrupt(FarPointer previous);

// ---------------------------------------------------------------- ports and BIOS data
uint8_t ReadPort(uint16_t port);
void WritePort(uint16_t port, uint8_t value);
uint8_t BiosKeyboardFlags();  // byte 0040h:0017h

// ---------------------------------------------------------------- video
struct VideoModeInfo {  // BIOS video function 0Fh
  uint8_t mode = 3;
  uint8_t columns = 80;
  uint8_t page = 0;
};
VideoModeInfo ReadVideoMode();

struct EgaInfo {            // BIOS video function 12h, BL = 10h
  bool present = false;     // BL came back other than 10h
  bool monochrome = false;  // BH = 1: monochrome monitor
};
EgaInfo ReadEgaInfo();

struct DisplayCombination {  // BIOS video function 1Ah, AL = 0
  bool supported = false;    // AL came back as 1Ah
  uint8_t activeCode = 0;    // BL
};
DisplayCombination ReadDisplayCombination();

struct CursorState {  // BIOS video function 03h
  uint8_t row = 0;
  uint8_t column = 0;
  uint16_t shape = 0;  // CH:CL, start line and end line
};
CursorState ReadCursor(uint8_t page);
void SetCursorShape(uint16_t shape);                                // 01h
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // 02h
void SetVideoMode(uint8_t mode);                                    // 00h
// 10h subfunction 02h: sixteen palette registers followed by the border colour.
void SetAllPaletteRegisters(const uint8_t registersAndBorder[17]);
void WriteCharacterGraphics(uint8_t page, uint8_t character, uint8_t colour);  // 09h

// ---------------------------------------------------------------- coprocessor exceptions
// What FNSTENV gives the numeric exception handler: the control word, the status
// word and the 11-bit opcode of the failing instruction.
struct CoprocessorEnvironment {
  uint16_t controlWord = 0;
  uint16_t statusWord = 0;
  uint16_t opcode = 0;
};
CoprocessorEnvironment StoreCoprocessorEnvironment();

// Display memory of the text modes: one word per cell, character in the low byte,
// attribute in the high byte; `offset` counts bytes from the start of `segment`.
void StoreDisplayWord(uint16_t segment, uint16_t offset, uint16_t cell);
uint16_t LoadDisplayWord(uint16_t segment, uint16_t offset);

}  // namespace platform
