// The program's text constants, laid at the start of string memory every run.
#pragma once

#include "frame/text.h"

enum class ProgramText : uint8_t {
  GoodNight,
  GoodMorning,
  GoodDay,
  GoodEvening,
  MessageFileName,
  GreetingFileName,
  RecordMode,
  OutputMode,
  ClosingLine,
};

// The constant as it lies in string memory.
Text ProgramTextConstant(ProgramText which);
