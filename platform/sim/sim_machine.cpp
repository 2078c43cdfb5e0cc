// The simulated PC's machine: DOS services, processor, coprocessor, vectors,
// ports, BIOS video and display memory, and the end of the process.
#include <csetjmp>
#include <cstdlib>

#include "frame/handlers.h"
#include "platform/platform.h"
#include "platform/sim/sim_pc.h"

namespace sim {
namespace {

// Owned here: made at the first use, and deleted and replaced by ResetPc, so a reference obtained
// from Pc() must not be kept across a reset.
Machine* gMachine = nullptr;
// The jump target of the innermost RunUntilEnd, null outside one. It points into that call's stack
// frame.
std::jmp_buf* gEndOfProcess = nullptr;
// How a run leaves RunUntilEnd early: the process ended, or it asked DOS 1.x
// for function 4Ch, which returns; the program would run on into whatever
// follows, so the sim stops it there, unended.
constexpr int kProcessEnded = 1;
// These codes travel through longjmp, so neither may be 0, which setjmp keeps for its first
// return.
constexpr int kRanOnAfterUnknownFunction = 2;

// The fixed data, code and stack of the program, below string memory.
constexpr uint32_t kProgramImageBytes = 36960;
constexpr uint16_t kBiosSegment = 0xF000;

// Not part of Machine: a reset neither clears nor replaces it, so bytes of an earlier run can
// still be there.
alignas(16) uint8_t gStringMemory[65536];

// B000h selects the monochrome memory; any other segment number gets the colour memory.
std::vector<uint8_t>& DisplayMemory(uint16_t segment) {
  return segment == 0xB000 ? Pc().monochromeMemory : Pc().colourMemory;
}

// Mode 7 has eight 4 KB pages as the colour modes of 80 columns have.
uint32_t PageOffset() { return Pc().page * (Pc().columns <= 40 ? 0x800u : 0x1000u); }

// A cell takes two bytes, the character and then its attribute. On page 0 with 80 columns, row 2,
// column 5 is at (160 + 5) * 2 = 330.
uint32_t CellOffset(uint8_t row, uint8_t column) { return PageOffset() + (uint32_t{row} * Pc().columns + column) * 2u; }

// One line lasts 8 + 3 = 11 steps: remainders 0 to 7 are picture, 8 to 10 retrace. Step 20 leaves
// 9, so it is in retrace.
bool BeamInRetrace() { return Pc().beamStep % (kPictureSteps + kRetraceSteps) >= kPictureSteps; }

// A point where the program can be interrupted: with interrupts enabled, about
// one in three takes an interrupt that keeps the processor for 1 to 32 steps,
// as a fixed pseudo-random sequence decides.
void InterruptiblePoint() {
  Machine& pc = Pc();
  // Advanced even with interrupts disabled, so the draw at a given point depends on how many
  // points came before it, not on the interrupt flag. From the starting value 1 the first draw is
  // 16838, which leaves 2 when divided by 3: no interrupt.
  pc.interruptSequence = pc.interruptSequence * 1103515245u + 12345u;
  const uint32_t draw = pc.interruptSequence >> 16;
  if (!pc.interruptsEnabled || draw % 3 != 0) return;
  // Up to 32 steps is almost three lines of 11, so a retrace the program has just seen can be over
  // when it gets the processor back.
  pc.beamStep += 1 + (draw >> 2) % 32;
}

// The interruption comes first, then the beam is noted, then the access takes its own step; the
// record thus shows the beam as the access itself met it.
void RecordDisplayAccess(bool store) {
  InterruptiblePoint();
  Pc().displayAccesses.push_back(DisplayAccess{store, BeamInRetrace(), !Pc().interruptsEnabled});
  ++Pc().beamStep;
}

}  // namespace

Machine& Pc() {
  if (gMachine == nullptr) ResetPc();
  return *gMachine;
}

// Each number gets an address of its own, so a test can tell whether the right vector was put
// back: 21h gives offset 1000h + 108h = 1108h.
platform::FarPointer OriginalVector(uint8_t number) {
  return platform::FarPointer{static_cast<uint16_t>(0x1000 + number * 8), kBiosSegment};
}

void ResetPc() {
  delete gMachine;
  // Must be assigned before the screen is filled below: FillScreenRow goes through Pc(), which
  // would call this function again while the pointer is null.
  gMachine = new Machine;
  // The counter is 16 bits wide because an 8-bit one could never reach 256 and the loop would not
  // end.
  for (uint16_t number = 0; number < 256; ++number) {
    gMachine->vectors[number] = OriginalVector(static_cast<uint8_t>(number));
  }
  for (uint8_t row = 0; row < 25; ++row) FillScreenRow(row, "", 7);
  for (uint8_t index = 0; index < 3; ++index) {
    gMachine->pspVectors[index] = OriginalVector(static_cast<uint8_t>(0x22 + index));
  }
}

void DosRequestBegins() {
  Machine& pc = Pc();
  // With break checking off the Ctrl-C stays waiting, and strikes at the first checked request
  // after checking is turned on.
  if (!pc.breakChecking || !pc.ctrlCWaiting) return;
  pc.ctrlCWaiting = false;
  // Entry 1 of the PSP copies is 23h. While the table still holds that address, DOS's own handler
  // is in charge and the process ends.
  if (!(pc.vectors[0x23] == pc.pspVectors[1])) {
    pc.passedOn.push_back(0x23);  // a handler of someone else's: it returns, DOS goes on
    return;
  }
  // Only 22h to 24h are put back. Other vectors the program took stay as they are, where a test
  // can see them.
  for (uint8_t index = 0; index < 3; ++index) pc.vectors[0x22 + index] = pc.pspVectors[index];
  pc.ended = true;
  pc.exitCode = 0;
  pc.termination = Termination::CtrlCExit;
  if (gEndOfProcess == nullptr) std::abort();
  std::longjmp(*gEndOfProcess, 1);
}

bool RunUntilEnd(const std::function<void()>& body) {
  std::jmp_buf end;
  // Kept so that one run can be nested in another: the inner run's end must not jump to the outer
  // one's target.
  std::jmp_buf* outer = gEndOfProcess;
  gEndOfProcess = &end;
  bool ended = false;
  // Returns 0 when the target is set, and a second time with the jump's code when the program
  // leaves early.
  const int jumped = setjmp(end);
  if (jumped == 0) {
    body();
  } else {
    // Running on after an unknown function answers false, just as a normal return of `body` does;
    // `unknownFunctions` tells the two apart.
    ended = jumped == kProcessEnded;
  }
  // Reached after a return and after a jump alike. Without it the pointer would still aim at a
  // buffer whose frame is gone.
  gEndOfProcess = outer;
  return ended;
}

void DeliverInterrupt(uint8_t number) {
  using platform::HandlerAddress;
  using platform::Vector;
  const platform::FarPointer handler = Pc().vectors[number];
  // The number is compared as well as the address, so the program's handler sitting in a wrong
  // slot counts as someone else's.
  if (handler == HandlerAddress(Vector::Keyboard) && number == 0x09) return KeyboardHandler();
  if (handler == HandlerAddress(Vector::NonMaskable) && number == 0x02) return NonMaskableInterruptHandler();
  // Unlike the two above, this and the overflow trap do not return at once: if the handler comes
  // back, the interrupt is also noted as passed on.
  if (handler == HandlerAddress(Vector::DivideFault) && number == 0x00) DivideFaultHandler();
  if (handler == HandlerAddress(Vector::OverflowTrap) && number == 0x04) OverflowTrapHandler();
  Pc().passedOn.push_back(number);
}

// Scan code and flags are set before the delivery, because port 60h and BiosKeyboardFlags answer
// from them while the handler runs.
void PressKey(uint8_t scanCode, uint8_t keyboardFlags) {
  Pc().scanCode = scanCode;
  Pc().keyboardFlags = keyboardFlags;
  DeliverInterrupt(0x09);
}

void SignalCoprocessor(const platform::CoprocessorEnvironment& environment) {
  Pc().storedEnvironment = environment;
  DeliverInterrupt(0x02);
}

void SetEnvironment(const std::vector<std::string>& entries) {
  std::string block;
  for (const std::string& entry : entries) {
    block += entry;
    block.push_back('\0');
  }
  // The empty entry that closes the block: "A=1" and "B=2" become A=1, NUL, B=2, NUL, NUL. An
  // empty list gives a single NUL.
  block.push_back('\0');
  Pc().environment = block;
}

std::string ScreenRow(uint8_t row) {
  const std::vector<uint8_t>& memory = DisplayMemory(Pc().videoMode == 7 ? 0xB000 : 0xB800);
  std::string text;
  for (uint8_t column = 0; column < Pc().columns; ++column) {
    text.push_back(static_cast<char>(memory[CellOffset(row, column)]));
  }
  return text;
}

uint8_t ScreenAttribute(uint8_t row, uint8_t column) {
  const std::vector<uint8_t>& memory = DisplayMemory(Pc().videoMode == 7 ? 0xB000 : 0xB800);
  return memory[CellOffset(row, column) + 1];
}

void FillScreenRow(uint8_t row, const std::string& text, uint8_t attribute) {
  std::vector<uint8_t>& memory = DisplayMemory(Pc().videoMode == 7 ? 0xB000 : 0xB800);
  // Runs over the columns, not the text: a short text is padded with blanks and a long one is cut
  // at the right edge.
  for (uint8_t column = 0; column < Pc().columns; ++column) {
    const uint32_t at = CellOffset(row, column);
    memory[at] = static_cast<uint8_t>(column < text.size() ? text[column] : ' ');
    memory[at + 1] = attribute;
  }
}

}  // namespace sim

namespace platform {

using sim::Pc;

TimeOfDay GetTimeOfDay() {
  sim::DosRequestBegins();
  ++Pc().clockReads;
  if (Pc().clockReadings.empty()) return Pc().clock;
  const TimeOfDay reading = Pc().clockReadings.front();
  Pc().clockReadings.pop_front();
  return reading;
}

// Not a DOS request, so unlike GetTimeOfDay it makes no Ctrl-C check and cannot end the run.
uint32_t ReadTickCount() {
  ++Pc().tickReads;
  return Pc().ticks;
}

DosVersion GetDosVersion() {
  sim::DosRequestBegins();
  return Pc().dosVersion;
}

uint16_t ProgramSegment() { return Pc().programSegment; }

ResizeReply ResizeMemoryBlock(uint16_t segment, uint16_t paragraphs) {
  (void)segment;
  sim::DosRequestBegins();
  Pc().resizes.push_back(paragraphs);
  // In paragraphs of 16 bytes: the default 90000h bytes are 9000h paragraphs, and a request for
  // 9001h fails and is told 9000h.
  const uint32_t available = Pc().memoryBytes / 16;
  ResizeReply reply;
  if (paragraphs > available) {
    reply.failed = true;
    reply.errorCode = kDosInsufficientMemory;
    reply.largestParagraphs = static_cast<uint16_t>(available > 0xFFFF ? 0xFFFF : available);
  }
  return reply;
}

MemorySpan StringMemorySpan(uint16_t memoryTop, uint32_t limitBytes) {
  // Both are segments, 16 bytes apart. Top A000h over program 1000h gives 589824 bytes, and 552864
  // after the image, which the caps below cut to the limit and to the 65536 bytes of the buffer.
  // Signed, so that a top too low for the image comes out negative and becomes 0.
  const int64_t blockBytes = (int64_t{memoryTop} - Pc().programSegment) * 16;
  int64_t bytes = blockBytes - sim::kProgramImageBytes;
  if (bytes < 0) bytes = 0;
  if (bytes > int64_t{limitBytes}) bytes = limitBytes;
  if (bytes > int64_t{sizeof sim::gStringMemory}) bytes = sizeof sim::gStringMemory;
  MemorySpan span;
  span.base = sim::gStringMemory;
  span.sizeBytes = static_cast<uint32_t>(bytes);
  return span;
}

// The cursor is a byte offset into the block. An entry that the block's end cuts
// short ends there: the string's own closing zero ends it.
const char* NextEnvironmentEntry(uint16_t& cursor) {
  const std::string& block = Pc().environment;
  // The cursor does not move here, so further calls at the end go on answering null.
  if (cursor >= block.size() || block[cursor] == 0) return nullptr;
  const char* const entry = block.c_str() + cursor;
  const size_t end = block.find('\0', cursor);
  // Over A=1, NUL, B=2, NUL, NUL the cursor goes from 0 to 4 to 8, where the empty entry ends the
  // walk. The pointers given out lie inside the machine's string and last only until the
  // environment is replaced.
  cursor = static_cast<uint16_t>(end == std::string::npos ? block.size() : end + 1);
  return entry;
}

void EndProcess(uint8_t exitCode) {
  if (sim::gEndOfProcess == nullptr) std::abort();  // a test ran the program outside RunUntilEnd
  if (Pc().dosVersion.major < 2) {
    Pc().unknownFunctions.push_back(0x4C);
    std::longjmp(*sim::gEndOfProcess, sim::kRanOnAfterUnknownFunction);
  }
  Pc().ended = true;
  Pc().exitCode = exitCode;
  Pc().termination = sim::Termination::Function4C;
  std::longjmp(*sim::gEndOfProcess, sim::kProcessEnded);
}

// Unlike EndProcess it does not look at the DOS version, so it ends the run under 1.x too.
void EndProcessWithoutCode() {
  if (sim::gEndOfProcess == nullptr) std::abort();
  Pc().ended = true;
  Pc().exitCode = 0;
  Pc().termination = sim::Termination::Interrupt20;
  std::longjmp(*sim::gEndOfProcess, sim::kProcessEnded);
}

// Neither reading nor setting makes the Ctrl-C check, so the program can turn checking off without
// a waiting Ctrl-C ending it first.
bool ReadBreakChecking() { return Pc().breakChecking; }
void SetBreakChecking(bool on) { Pc().breakChecking = on; }

ProcessorClass ProbeProcessorClass() { return Pc().processor; }

uint8_t ProbeCoprocessorStatusLowByte() {
  ++Pc().coprocessorProbes;
  return Pc().coprocessorProbeLowByte;
}

uint16_t EquipmentWord() { return Pc().equipmentWord; }

void InitialiseCoprocessor() {
  ++Pc().coprocessorInits;
  Pc().controlWord = Pc().controlWordAfterInit;
}

uint16_t ReadCoprocessorControlWord() { return Pc().controlWord; }

void LoadCoprocessorControlWord(uint16_t word) {
  Pc().controlWord = word;
  Pc().controlWordLoads.push_back(word);
}

CoprocessorEnvironment StoreCoprocessorEnvironment() { return Pc().storedEnvironment; }

// A made-up address that serves only for comparison, in DeliverInterrupt and at critical errors;
// nothing is called through it. It contains the program segment, so changing that after vectors
// are installed stops them from matching.
FarPointer HandlerAddress(Vector vector) {
  return FarPointer{static_cast<uint16_t>(0x0200 + static_cast<uint8_t>(vector) * 16), Pc().programSegment};
}

FarPointer ReadVector(uint8_t number) { return Pc().vectors[number]; }
void WriteVector(uint8_t number, FarPointer handler) {
  if (Pc().interruptsEnabled) ++Pc().vectorWritesWithInterruptsOn;
  Pc().vectors[number] = handler;
}

FarPointer DosGetVector(uint8_t number) {
  sim::DosRequestBegins();
  return Pc().vectors[number];
}
void DosSetVector(uint8_t number, FarPointer handler) {
  // The check comes before the change, so a Ctrl-C exit here leaves this vector unset and
  // unlogged.
  sim::DosRequestBegins();
  Pc().dosVectorSets.push_back(number);
  Pc().vectors[number] = handler;
}

void DisableInterrupts() {
  sim::InterruptiblePoint();  // the moment before CLI takes effect
  if (!Pc().interruptsEnabled) ++Pc().disablesWhileDisabled;
  Pc().interruptsEnabled = false;
}
void EnableInterrupts() { Pc().interruptsEnabled = true; }

// Only noted: the earlier handler is not run.
void ChainInterrupt(FarPointer previous) { Pc().chained.push_back(previous); }

uint8_t ReadPort(uint16_t port) {
  switch (port) {
    case 0x60: return Pc().scanCode;
    case 0x61: return Pc().systemControlPort;
    case 0x3DA: {
      // Bit 0: the beam is in a horizontal retrace.
      ++Pc().retraceStatusReads;
      sim::InterruptiblePoint();
      const bool retrace = sim::BeamInRetrace();
      // The step follows the sample, so the answer is already one step old when the program acts
      // on it.
      ++Pc().beamStep;
      return retrace ? 0x01 : 0x00;
    }
    case 0x3BA: {
      // Counts from 0 for the first read. Readings 00h, 80h are answered as 00h, 80h, 80h and so
      // on; with toggling instead, reads 0, 2, 4 give 00h and reads 1, 3, 5 give 80h.
      const uint32_t read = Pc().herculesStatusReads++;
      const std::vector<uint8_t>& readings = Pc().monochromeStatusReadings;
      if (!readings.empty()) return readings[read < readings.size() ? read : readings.size() - 1];
      return static_cast<uint8_t>(Pc().herculesStatusToggles && (read & 1) != 0 ? 0x80 : 0x00);
    }
    default: return 0xFF;
  }
}

void WritePort(uint16_t port, uint8_t value) {
  Pc().portWrites.push_back(sim::PortWrite{port, value});
  // Of the ports written, only 61h keeps its value for a later read; the others are just logged.
  if (port == 0x61) Pc().systemControlPort = value;
}

uint8_t BiosKeyboardFlags() { return Pc().keyboardFlags; }

VideoModeInfo ReadVideoMode() { return VideoModeInfo{Pc().videoMode, Pc().columns, Pc().page}; }
EgaInfo ReadEgaInfo() { return Pc().ega; }
DisplayCombination ReadDisplayCombination() { return Pc().combination; }
// One cursor serves all pages, so the page number makes no difference to the answer.
CursorState ReadCursor(uint8_t page) {
  (void)page;
  return Pc().cursor;
}

void SetCursorShape(uint16_t shape) {
  Pc().cursorShapes.push_back(shape);
  Pc().cursor.shape = shape;
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  Pc().cursorPlacements.push_back(sim::CursorPlacement{page, row, column});
  Pc().cursor.row = row;
  Pc().cursor.column = column;
}

void SetVideoMode(uint8_t mode) {
  Pc().modesSet.push_back(mode);
  Pc().videoMode = mode;
}

void SetAllPaletteRegisters(const uint8_t registersAndBorder[17]) {
  // Copies the 17 bytes, sixteen registers and the border, so the caller's array may change
  // afterwards.
  Pc().paletteLoads.emplace_back(registersAndBorder, registersAndBorder + 17);
}

void WriteCharacterGraphics(uint8_t page, uint8_t character, uint8_t colour) {
  Pc().graphicsCharacters.push_back(
      sim::GraphicsCharacter{page, Pc().cursor.row, Pc().cursor.column, character, colour});
}

void StoreDisplayWord(uint16_t segment, uint16_t offset, uint16_t cell) {
  std::vector<uint8_t>& memory = sim::DisplayMemory(segment);
  // Both bytes must fit: in 8000h bytes of memory the last offset taken is 7FFEh. A store outside
  // is dropped without a trace in the log, the counters or the beam.
  if (offset + 1u >= memory.size()) return;
  // Low byte first, as the 8086 stores words: 0741h puts the character 41h at the offset and the
  // attribute 07h after it.
  memory[offset] = static_cast<uint8_t>(cell & 0xFF);
  memory[offset + 1u] = static_cast<uint8_t>(cell >> 8);
  sim::RecordDisplayAccess(true);
  ++Pc().displayStores;
  if (!Pc().interruptsEnabled) ++Pc().storesWithInterruptsOff;
}

uint16_t LoadDisplayWord(uint16_t segment, uint16_t offset) {
  const std::vector<uint8_t>& memory = sim::DisplayMemory(segment);
  if (offset + 1u >= memory.size()) return 0;
  sim::RecordDisplayAccess(false);
  return static_cast<uint16_t>(memory[offset] | (memory[offset + 1u] << 8));
}

}  // namespace platform
