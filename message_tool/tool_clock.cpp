// platform::ReadTickCount and platform::GetTimeOfDay for hello-message. They
// stand in for the host backend's clock (host_clock.cpp), which the tool does
// not link; the rest of the host backend is linked but never reached.
#include "message_tool/tool_clock.h"

#include "platform/platform.h"

namespace message_tool {
namespace {

uint32_t gTicks{};
platform::TimeOfDay gTime;

}  // namespace

void SetToolTickCount(uint32_t ticks) { gTicks = ticks; }

void SetToolTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  gTime.hours = static_cast<uint8_t>(hours);
  gTime.minutes = static_cast<uint8_t>(minutes);
  gTime.seconds = static_cast<uint8_t>(seconds);
  gTime.hundredths = static_cast<uint8_t>(hundredths);
}

}  // namespace message_tool

namespace platform {

uint32_t ReadTickCount() { return message_tool::gTicks; }
TimeOfDay GetTimeOfDay() { return message_tool::gTime; }

}  // namespace platform
