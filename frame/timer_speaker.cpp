// The timer and speaker set-up that StartUp and EndProgram both make.
#include "frame/timer_speaker.h"

#include "platform/platform.h"

namespace {

constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;
constexpr uint8_t kChannel0Mode3BothBytes = 0x36;

}  // namespace

void SpeakerOff() {
  const uint8_t control = platform::ReadPort(kSystemControlPort);
  platform::WritePort(kSystemControlPort, static_cast<uint8_t>(control & ~0x03));
}

void ProgramStandardTimerRate() {
  platform::WritePort(kTimerControlPort, kChannel0Mode3BothBytes);
  platform::WritePort(kTimerChannel0Port, 0);  // divisor 0 stands for 65,536
  platform::WritePort(kTimerChannel0Port, 0);
}
