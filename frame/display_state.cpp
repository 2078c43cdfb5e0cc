// Saving, normalising and restoring the display state, and the default palettes.
#include "frame/display_state.h"

#include "frame/console_writer.h"
#include "frame/machine_profile.h"
#include "platform/platform.h"

// Records the BIOS mode, page, cursor and shape in gSavedDisplay and later restores from it, so
// SaveDisplayState has to run before RestoreDisplayState. In between the cursor is hidden and the
// console writer keeps a position of its own; that position, not the saved row and column, is
// where the cursor ends up.
SavedDisplay gSavedDisplay;

namespace {

constexpr uint8_t kColourPalette[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                        0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
constexpr uint8_t kMonochromePalette[17] = {0x00, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x00,
                                            0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x00};

}  // namespace

uint16_t NormaliseCursorShape(uint16_t shape, uint8_t videoMode) {
  // The off bit is split off so that the compares see the scan lines alone: 2607h in mode 7
  // becomes 2B0Ch, still off.
  const uint16_t offBit = shape & kCursorOffBit;
  const uint16_t lines = shape & static_cast<uint16_t>(~kCursorOffBit);
  if (videoMode == 7 && lines == 0x0607) return static_cast<uint16_t>(offBit | 0x0B0C);
  if (lines == 0x0067) return static_cast<uint16_t>(offBit | 0x0607);
  return shape;
}

void SaveDisplayState(bool snowAvoidance) {
  const platform::VideoModeInfo video = platform::ReadVideoMode();
  const platform::CursorState cursor = platform::ReadCursor(video.page);
  gSavedDisplay.videoMode = video.mode;
  gSavedDisplay.page = video.page;
  gSavedDisplay.row = cursor.row;
  gSavedDisplay.column = cursor.column;
  gSavedDisplay.cursorShape = NormaliseCursorShape(cursor.shape, video.mode);
  // The off bit is added to what is sent, not to the record, so restoring the record shows a
  // cursor that was visible before.
  platform::SetCursorShape(static_cast<uint16_t>(gSavedDisplay.cursorShape | kCursorOffBit));
  ConsoleStartAt(video, cursor, snowAvoidance);
}

void LoadDefaultPalette() {
  if (!HasPaletteRegisters(gProfile.adapter)) return;
  platform::SetAllPaletteRegisters(gProfile.adapter == DisplayAdapter::EnhancedMonochrome ? kMonochromePalette
                                                                                          : kColourPalette);
}

void RestoreDisplayState() {
  LoadDefaultPalette();
  const ConsolePosition position = ConsolePositionNow();
  platform::SetCursorPosition(gSavedDisplay.page, position.row, position.column);
  platform::SetCursorShape(gSavedDisplay.cursorShape);
  // A BIOS mode set clears the screen, so it is left out while the mode is unchanged and the last
  // messages stay readable.
  if (platform::ReadVideoMode().mode != gSavedDisplay.videoMode) platform::SetVideoMode(gSavedDisplay.videoMode);
}
