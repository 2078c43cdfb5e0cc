// Drives the core's record choice and greeting table directly. The core reads
// the clock through the platform layer; the tool's clock backend
// (tool_clock.cpp) answers with the tick count and time of day set here.
#include "message_tool/core_draw.h"

#include "frame/run_state.h"
#include "frame/start_up.h"
#include "frame/string_memory.h"
#include "greeting/clock_number.h"
#include "greeting/greetings.h"
#include "greeting/random_record.h"
#include "message_tool/tool_clock.h"

namespace message_tool {
namespace {

// String memory for the core's text constants and the clock texts.
alignas(8) uint8_t gStringMemory[4096];

// A fresh run state, as the program has when its main sequence begins.
void BeginCoreRun() {
  static bool initialised = false;
  if (!initialised) {
    InitialiseStringMemory(gStringMemory, sizeof gStringMemory);
    initialised = true;
  }
  BeginRun();
}

}  // namespace

// The draw takes nothing from string memory: the numeric unit alone.
RecordDraw::RecordDraw(uint64_t fileLength) {
  recordCountBits_ = RecordCountFromLength(ExtendedFromInteger(static_cast<int64_t>(fileLength))).bits;
}

uint32_t RecordDraw::RecordAt(uint32_t ticks) const {
  SetToolTickCount(ticks);
  SeedRandom(SecondsSinceMidnight());
  const Extended number = RecordNumber(Single{recordCountBits_}, NextRandom());
  return static_cast<uint32_t>(RoundToInt32(number));
}

std::string GreetingAt(const ClockTime& time) {
  BeginCoreRun();
  SetToolTimeOfDay(time.hours, time.minutes, time.seconds, time.hundredths);
  const Single clockNumber = ComputeClockNumber();
  std::string greeting;
  for (const GreetingRow& row : kGreetingTable) {
    if (!GreetingTestHolds(row, clockNumber)) continue;
    const Text text = ProgramTextConstant(row.greeting);
    greeting.append(reinterpret_cast<const char*>(text.bytes), text.length);
  }
  return greeting;
}

}  // namespace message_tool
