// The display state saved by StartUp and put back by EndProgram.
#pragma once

#include <stdint.h>

struct SavedDisplay {
  uint8_t videoMode = 3;
  uint8_t page = 0;
  uint8_t row = 0;
  uint8_t column = 0;
  uint16_t cursorShape = 0x0607;
};

extern SavedDisplay gSavedDisplay;

constexpr uint16_t kCursorOffBit = 0x2000;

// The shape as it is kept: 0607h read in mode 7 becomes 0B0Ch, 0067h becomes
// 0607h; the cursor-off bit stays as read.
uint16_t NormaliseCursorShape(uint16_t shape, uint8_t videoMode);

// Saves the display state, hides the cursor, starts the console writer there.
void SaveDisplayState(bool snowAvoidance);
// Loads the default palette on adapters that have palette registers.
void LoadDefaultPalette();
// Cursor to the console writer's position, saved shape, saved mode.
void RestoreDisplayState();
