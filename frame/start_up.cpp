// StartUp in the order of its steps, and BeginRun.
#include "frame/start_up.h"

#include "frame/console_writer.h"
#include "frame/display_state.h"
#include "frame/end_program.h"
#include "frame/interrupt_vectors.h"
#include "frame/machine_profile.h"
#include "frame/numeric_unit.h"
#include "frame/run_state.h"
#include "frame/string_memory.h"
#include "frame/timer_speaker.h"
#include "platform/platform.h"

RunState gRun;

namespace {

constexpr uint16_t kLargestRequest = 65535;  // paragraphs: always refused, answers the largest

// Runs after TakeOverVectors, so the vectors go back before the process ends; otherwise they would
// still point at handlers in memory it gives up. The writer's position is copied to the real
// cursor so that later output follows the message.
[[noreturn]] void FailStartUpCheck(const char* message, uint16_t length) {
  ConsoleStartAtCursor(gProfile.snowAvoidance);
  ConsoleUseMessageAttribute();
  ConsoleWrite(message, length);
  const ConsolePosition position = ConsolePositionNow();
  platform::SetCursorPosition(position.page, position.row, position.column);
  PutBackVectors();
  EndProcessWithCode(kStartUpFailureExitCode);
}

// Grows the memory block to the largest size DOS allows; answers the memory top.
uint32_t GrowMemoryBlock(uint16_t programSegment) {
  uint16_t paragraphs = kLargestRequest;
  const platform::ResizeReply first = platform::ResizeMemoryBlock(programSegment, kLargestRequest);
  if (first.failed) {
    paragraphs = first.largestParagraphs;
    platform::ResizeMemoryBlock(programSegment, paragraphs);
  }
  // Widened because the sum can pass 16 bits: segment 0x1000 plus 0xFFFF paragraphs is 0x10FFF.
  return uint32_t{programSegment} + paragraphs;
}

}  // namespace

void StartUp() {
  gProfile.programSegment = platform::ProgramSegment();
  BuildMachineProfile();
  // Needs the profile just built; FailStartUpCheck reads it too, so no check may move ahead of
  // BuildMachineProfile.
  SetNumericUnitProfile(gProfile.coprocessorPresent, gProfile.baseControlBits);
  TakeOverVectors();

  static constexpr char kDosMessage[] = "Requires DOS #2.XX/3.XX";
  static constexpr char kMemoryMessage[] = "Program too big to fit in memory";
  if (gProfile.dosVersion.major < 2) FailStartUpCheck(kDosMessage, sizeof kDosMessage - 1);
  gProfile.memoryTop = GrowMemoryBlock(gProfile.programSegment);
  // With the PSP at segment 4096 the top must reach 4096 + 2317 = 6413; 6412 fails.
  if (gProfile.memoryTop < uint32_t{gProfile.programSegment} + kRequiredParagraphs) {
    FailStartUpCheck(kMemoryMessage, sizeof kMemoryMessage - 1);
  }

  // Held at 0xFFFF because a plain cast would wrap 0x10000 to 0.
  const platform::MemorySpan span =
      platform::StringMemorySpan(static_cast<uint16_t>(gProfile.memoryTop > 0xFFFF ? 0xFFFF : gProfile.memoryTop),
                                 kStringMemoryLimitBytes);
  InitialiseStringMemory(span.base, span.sizeBytes);

  SaveDisplayState(gProfile.snowAvoidance);
  LoadDefaultPalette();
  SpeakerOff();
  ProgramStandardTimerRate();
}

// StartUp must have handed over string memory first, since ResetStringMemory does nothing without
// a block. The variables are overwritten without ReleaseText; the reset reclaims their blocks with
// the whole pool.
void BeginRun() {
  gRun.exitCode = 0;
  gRun.error = ErrorState{};
  gRun.placeInProgress = 0;
  gRun.variables = ProgramVariables{};
  ResetStringMemory();
  gRun.randomState = kInitialRandomState;
  ResetNumericUnit();
}
