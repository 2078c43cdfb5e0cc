// The vectors 0, 2, 4, 9 and 24h are exchanged directly in the vector table with
// interrupts disabled; the timer vector goes through DOS functions 35h and 25h.
//
// DOS break checking is off while the vectors are taken over: with it on, a
// Ctrl-C seen during one of the program's requests would end the process
// through DOS's interrupt 23h, which puts back 22h to 24h only and would leave
// 0, 2, 4 and 9 pointing into the freed program. DOS 1.x has no such checking.
#include "frame/interrupt_vectors.h"

#include "frame/handlers.h"
#include "frame/machine_profile.h"
#include "platform/platform.h"

namespace {

using platform::FarPointer;
using platform::Vector;

bool gTaken = false;
bool gBreakCheckingFound = false;  // what DOS break checking was before the run

struct TakenVector {
  Vector vector;
  FarPointer SavedVectors::*saved;
};

constexpr TakenVector kTakenVectors[] = {
    {Vector::DivideFault, &SavedVectors::divideFault},     {Vector::NonMaskable, &SavedVectors::nonMaskable},
    {Vector::OverflowTrap, &SavedVectors::overflowTrap},   {Vector::Keyboard, &SavedVectors::keyboard},
    {Vector::CriticalError, &SavedVectors::criticalError},
};

bool HasBreakChecking() { return gProfile.dosVersion.major >= 2; }

}  // namespace

void TakeOverVectors() {
  if (HasBreakChecking()) {
    gBreakCheckingFound = platform::ReadBreakChecking();
    platform::SetBreakChecking(false);
  }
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
  if (HasBreakChecking()) platform::SetBreakChecking(gBreakCheckingFound);
}

void PutBackTimerVector() { platform::DosSetVector(static_cast<uint8_t>(Vector::Timer), gSavedVectors.timer); }
