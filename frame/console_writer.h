// The console writer: puts the program's messages straight onto the display.
//
// In the text modes every byte is stored with the current attribute into the
// display memory of the active page (B800h, or B000h in mode 7), never through
// DOS or the BIOS, so redirecting standard output or standard error captures
// nothing. The hardware cursor is not moved while the program runs; EndProgram
// moves it to the writer's position.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

struct ConsoleSetup {
  uint8_t videoMode = 3;
  uint8_t columns = 80;
  uint8_t page = 0;
  uint8_t row = 0;     // 0 is screen line 1
  uint8_t column = 0;  // 0 is column 1
  bool snowAvoidance = false;
};

// Starts the writer at a position (StartUp, step 6).
void ConsoleStart(const ConsoleSetup& setup);
// Starts it at a cursor in a video mode, as the BIOS reported them.
void ConsoleStartAt(const platform::VideoModeInfo& video, const platform::CursorState& cursor, bool snowAvoidance);
// Starts it at the BIOS cursor of the active page: the start-up messages come
// before StartUp has read the display state.
void ConsoleStartAtCursor(bool snowAvoidance);

// Attribute 7 in the text modes, the mode's highest colour in the graphics modes.
void ConsoleUseMessageAttribute();
void ConsoleWrite(const char* bytes, uint16_t count);
void ConsoleLineEnd();

struct ConsolePosition {
  uint8_t page = 0;
  uint8_t row = 0;
  uint8_t column = 0;
};
ConsolePosition ConsolePositionNow();
