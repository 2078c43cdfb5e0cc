// The tool's clock backend: the platform layer's tick count and time of day
// answer with values the tool sets, so that the core computes the choice for
// any moment, not only the present one.
#pragma once

#include <stdint.h>

namespace message_tool {

void SetToolTickCount(uint32_t ticks);
void SetToolTimeOfDay(int hours, int minutes, int seconds, int hundredths);

}  // namespace message_tool
