// The vectors 0, 2, 4, 9 and 24h are exchanged directly in the vector table with
// interrupts disabled; the timer vector goes through DOS functions 35h and 25h.
#include "frame/interrupt_vectors.h"

#include "frame/handlers.h"
#include "platform/platform.h"

namespace {

using platform::FarPointer;
using platform::Vector;

bool gTaken = false;

struct TakenVector {
  Vector vector;
  FarPointer SavedVectors::*saved;
};

constexpr TakenVector kTakenVectors[] = {
    {Vector::DivideFault, &SavedVectors::divideFault},   {Vector::NonMaskable, &SavedVectors::nonMaskable},
    {Vector::OverflowTrap, &SavedVectors::overflowTrap}, {Vector::Keyboard, &SavedVectors::keyboard},
    {Vector::CriticalError, &SavedVectors::criticalError},
};

}  // namespace

void TakeOverVectors() {
  platform::DisableInterrupts();
  for (const TakenVector& taken : kTakenVectors) {
    const uint8_t number = static_cast<uint8_t>(taken.vector);
    gSavedVectors.*taken.saved = platform::ReadVector(number);
    platform::WriteVector(number, platform::HandlerAddress(taken.vector));
  }
  gTaken = true;
  platform::EnableInterrupts();
  gSavedVectors.timer = platform::DosGetVector(static_cast<uint8_t>(Vector::Timer));
}

void PutBackVectors() {
  if (!gTaken) return;
  platform::DisableInterrupts();
  for (const TakenVector& taken : kTakenVectors) {
    platform::WriteVector(static_cast<uint8_t>(taken.vector), gSavedVectors.*taken.saved);
  }
  gTaken = false;
  platform::EnableInterrupts();
}

void PutBackTimerVector() { platform::DosSetVector(static_cast<uint8_t>(Vector::Timer), gSavedVectors.timer); }
