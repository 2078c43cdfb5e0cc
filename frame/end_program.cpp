// EndProgram, in the order of its steps.
#include "frame/end_program.h"

#include "frame/display_state.h"
#include "frame/interrupt_vectors.h"
#include "frame/machine_profile.h"
#include "frame/run_state.h"
#include "frame/timer_speaker.h"
#include "platform/platform.h"

namespace {

ClosingStep gClosingStep = nullptr;

}  // namespace

void TakeClosingStep(ClosingStep step) { gClosingStep = step; }

void EndProgram() {
  SpeakerOff();
  PutBackTimerVector();
  ProgramStandardTimerRate();
  if (gClosingStep != nullptr) gClosingStep();
  RestoreDisplayState();
  // The program runs on the stack that DOS started it with on the host and the
  // simulated PC; the real-mode start-up code gives it its own and DOS takes the
  // process down with it, so there is no stack to switch back here.
  PutBackVectors();
  EndProcessWithCode(static_cast<uint8_t>(gRun.exitCode & 0xFF));
}

void EndProcessWithCode(uint8_t exitCode) {
  // DOS 1.x answers 4Ch as an unknown function and returns.
  if (gProfile.dosVersion.major < 2) platform::EndProcessWithoutCode();
  platform::EndProcess(exitCode);
}
