// The simulated PC: a whole machine in memory on which the tests run the core.
//
// A test sets the machine up (DOS version, memory, environment, processor and
// coprocessor, display adapter, video mode, cursor, clock readings, tick count,
// files), runs the program or one operation on it, and then looks at what the
// program did: file requests made, files left behind, the text screen cell by
// cell, the vector table, ports written, BIOS video calls and palette loads, and
// the exit code. Any file request can be made to fail with a DOS error code or a
// critical error, a file can be read-only, and the disk can fill up after B bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sim {

struct File {
  std::vector<uint8_t> bytes;
  bool readOnly = false;
};

// One file request as the program made it.
struct FileRequestRecord {
  uint8_t function = 0;  // 3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h
  std::string name;      // 3Ch, 3Dh
  uint16_t handle = 0;
  uint8_t accessOrMethod = 0;
  uint32_t countOrDistance = 0;
  bool failed = false;
  uint16_t errorCode = 0;
  uint32_t value = 0;
};

enum class FaultKind : uint8_t { DosError, CriticalError };

// The request with this 1-based number fails: with carry and a DOS error code, or
// with a critical error reported through interrupt 24h (after which DOS answers
// as the handler told it: ignore, so the request reports success and does nothing).
struct Fault {
  uint32_t request = 0;
  FaultKind kind = FaultKind::DosError;
  uint8_t code = 0;
};

struct OpenHandle {
  std::string name;
  uint32_t position = 0;
  bool canRead = false;
  bool canWrite = false;
};

struct PortWrite {
  uint16_t port = 0;
  uint8_t value = 0;
};

struct CursorPlacement {
  uint8_t page = 0, row = 0, column = 0;
};

struct GraphicsCharacter {
  uint8_t page = 0, row = 0, column = 0, character = 0, colour = 0;
};

// One load or store of display memory: where the beam was when it was made.
struct DisplayAccess {
  bool store = false;
  bool inRetrace = false;  // inside a horizontal retrace
  bool interruptsOff = false;
};

// The beam of the colour display, in steps: every read of the status port 3DAh
// and every access to display memory takes one. Each line shows its picture for
// kPictureSteps, then its horizontal retrace (bit 0 of 3DAh) for kRetraceSteps.
constexpr uint32_t kPictureSteps = 8;
constexpr uint32_t kRetraceSteps = 3;

// How a run ended: through DOS function 4Ch, INT 20h, or DOS's Ctrl-C exit
// (interrupt 23h during a request, with break checking on).
enum class Termination : uint8_t { None, Function4C, Interrupt20, CtrlCExit };

struct Machine {
  // DOS. Function 4Ch under a version below 2 is an unknown function, answered
  // and returned from; the sim records it in `unknownFunctions` and leaves the
  // run unended.
  platform::DosVersion dosVersion{5, 0};
  std::vector<uint8_t> unknownFunctions;
  // DOS break checking, and a Ctrl-C waiting in the keyboard buffer: with both,
  // the next DOS request (but 33h) calls interrupt 23h; DOS's own handler there
  // ends the process and puts back 22h to 24h from the PSP.
  bool breakChecking = false;
  bool ctrlCWaiting = false;
  platform::FarPointer pspVectors[3];  // 22h, 23h, 24h as DOS keeps them in the PSP
  uint16_t programSegment = 0x1000;
  uint32_t memoryBytes = 0x90000;  // available to the program block, from the PSP on
  std::string environment;         // the block: entries ended by NUL, closed by an empty one
  std::vector<uint16_t> resizes;   // paragraphs asked for with 4Ah

  // Files and the disk.
  std::map<std::string, File> files;  // names in upper case
  std::vector<std::string> directories;
  std::vector<FileRequestRecord> requests;
  std::vector<Fault> faults;
  std::optional<uint64_t> diskFreeBytes;  // the disk fills up after this many more bytes
  std::map<uint16_t, OpenHandle> handles;
  uint16_t nextHandle = 5;
  uint16_t handleLimit = 20;    // DOS's FILES=: more open handles give error 4
  bool filesDiscarded = false;  // the frame said the run has failed (DiscardFilesBeingMade)

  // Clock: each 2Ch reading takes the next queued time, then `clock`.
  std::deque<platform::TimeOfDay> clockReadings;
  platform::TimeOfDay clock{10, 0, 30, 0};
  uint32_t ticks = 655436;
  uint32_t clockReads = 0;
  uint32_t tickReads = 0;

  // Processor and coprocessor.
  platform::ProcessorClass processor = platform::ProcessorClass::I80286OrLater;
  uint8_t coprocessorProbeLowByte = 0;  // what the 8086-class probe finds
  uint16_t equipmentWord = 0x0022;      // coprocessor present, 80 x 25 colour
  uint16_t controlWordAfterInit = 0x037F;
  uint16_t controlWord = 0x037F;
  uint32_t coprocessorInits = 0;
  uint32_t coprocessorProbes = 0;
  std::vector<uint16_t> controlWordLoads;
  platform::CoprocessorEnvironment storedEnvironment;

  // Display.
  uint8_t videoMode = 3;
  uint8_t columns = 80;
  uint8_t page = 0;
  platform::EgaInfo ega{true, false};
  platform::DisplayCombination combination{true, 8};  // colour VGA
  platform::CursorState cursor{5, 0, 0x0607};
  std::vector<uint16_t> cursorShapes;
  std::vector<CursorPlacement> cursorPlacements;
  std::vector<uint8_t> modesSet;
  std::vector<std::vector<uint8_t>> paletteLoads;
  std::vector<GraphicsCharacter> graphicsCharacters;
  std::vector<uint8_t> colourMemory = std::vector<uint8_t>(0x8000, 0);
  std::vector<uint8_t> monochromeMemory = std::vector<uint8_t>(0x8000, 0);
  uint32_t displayStores = 0;
  uint32_t storesWithInterruptsOff = 0;
  uint32_t beamStep = 0;
  std::vector<DisplayAccess> displayAccesses;
  // Interrupts arrive far more often than on a real machine, so that an access
  // left open to one shows: at every point where the program can be interrupted
  // (a status read or display access, the moment before interrupts are disabled)
  // with interrupts enabled, about one in three such points takes one, which
  // keeps the processor for a varying number of steps (this sequence decides).
  uint32_t interruptSequence = 1;

  // Vectors, interrupts, ports, keyboard.
  platform::FarPointer vectors[256] = {};
  std::vector<uint8_t> dosVectorSets;
  bool interruptsEnabled = true;
  uint32_t disablesWhileDisabled = 0;         // CLI with interrupts already off: an earlier CLI had no STI
  uint32_t vectorWritesWithInterruptsOn = 0;  // direct writes into the vector table that an interrupt could split
  std::vector<PortWrite> portWrites;
  uint32_t retraceStatusReads = 0;
  bool herculesStatusToggles = false;
  // When not empty, port 3BAh gives these readings in turn, then the last again
  // (in place of `herculesStatusToggles`).
  std::vector<uint8_t> monochromeStatusReadings;
  uint32_t herculesStatusReads = 0;
  uint8_t scanCode = 0;
  uint8_t keyboardFlags = 0;
  uint8_t systemControlPort = 0x30;
  std::vector<uint8_t> passedOn;  // interrupts that went to a handler other than the program's
  std::vector<platform::FarPointer> chained;

  // Called before each file request with its 1-based number, so that a test can
  // deliver a key or a numeric exception at that moment.
  std::function<void(uint32_t request)> beforeRequest;

  // The end.
  bool ended = false;
  uint8_t exitCode = 0;
  Termination termination = Termination::None;
};

// The machine the platform requests go to.
Machine& Pc();
// A fresh machine: the BIOS's own vectors in the table, a blank colour screen.
void ResetPc();

// Runs `body` (the program, or operations of the core) until it returns or the
// program ends the process. Answers whether the process was ended.
bool RunUntilEnd(const std::function<void()>& body);

// Interrupts as the hardware delivers them: to whatever the vector table holds.
void DeliverInterrupt(uint8_t number);
void PressKey(uint8_t scanCode, uint8_t keyboardFlags);
void SignalCoprocessor(const platform::CoprocessorEnvironment& environment);

// The environment block from entries such as "87=Y".
void SetEnvironment(const std::vector<std::string>& entries);

// The text screen of the active page: a row's characters, a cell's attribute.
std::string ScreenRow(uint8_t row);
uint8_t ScreenAttribute(uint8_t row, uint8_t column);
void FillScreenRow(uint8_t row, const std::string& text, uint8_t attribute);

// The file requests made, by function number.
uint32_t CountRequests(uint8_t function);

// The vectors a fresh machine holds (the BIOS's and DOS's).
platform::FarPointer OriginalVector(uint8_t number);

// Called by the sim's DOS functions as each request begins: DOS's Ctrl-C check.
void DosRequestBegins();

}  // namespace sim
