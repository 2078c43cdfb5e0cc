// The machine profile that StartUp builds before anything else.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

enum class DisplayAdapter : uint8_t {
  Monochrome,
  ColourGraphics,
  EnhancedColour,      // enhanced graphics adapter, colour monitor
  EnhancedMonochrome,  // enhanced graphics adapter, monochrome monitor
  VideoGraphicsArray,
  Hercules,
};

struct MachineProfile {
  platform::DosVersion dosVersion;
  platform::ProcessorClass processorClass = platform::ProcessorClass::I80286OrLater;
  bool coprocessorPresent = false;
  uint16_t baseControlBits = 0;
  DisplayAdapter adapter = DisplayAdapter::ColourGraphics;
  bool snowAvoidance = false;
  uint16_t programSegment = 0;
  uint32_t memoryTop = 0;  // a paragraph address
};

extern MachineProfile gProfile;

// Steps 1 and 2 of StartUp: DOS version, the two settings, the processor class,
// the coprocessor decision and the display adapter.
void BuildMachineProfile();
DisplayAdapter IdentifyDisplayAdapter();
bool HasPaletteRegisters(DisplayAdapter adapter);
