// The console writer: direct stores into display memory, wrapping after the last
// column, the line end with its window of lines 1 to 24, snow avoidance on the
// 80-column colour modes, and BIOS function 09h in the graphics modes.
#include "frame/console_writer.h"

#include "platform/platform.h"

namespace {

constexpr uint8_t kScreenRows = 25;
constexpr uint8_t kWindowLastRow = 23;  // screen line 24
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kTextAttribute = 7;
constexpr uint8_t kBlank = ' ';

struct Console {
  ConsoleSetup setup;
  uint8_t attribute = kTextAttribute;
};
Console gConsole;

bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

uint8_t HighestColour(uint8_t mode) {
  switch (mode) {
    case 4:
    case 5: return 3;
    case 6:
    case 0x11: return 1;
    case 0x0F: return 3;  // monochrome graphics: black, video, blinking, intense
    case 0x13: return 255;
    default: return 15;
  }
}

uint16_t Segment() { return gConsole.setup.videoMode == 7 ? kMonochromeSegment : kColourSegment; }

// Mode 7 has eight 4 KB pages on an enhanced graphics adapter or a video
// graphics array with a monochrome monitor (and page 0 alone elsewhere).
uint16_t PageOffset() {
  const uint16_t pageBytes = gConsole.setup.columns <= 40 ? 0x0800 : 0x1000;
  return static_cast<uint16_t>(gConsole.setup.page * pageBytes);
}

uint16_t CellOffset(uint8_t row, uint8_t column) {
  return static_cast<uint16_t>(PageOffset() + (row * gConsole.setup.columns + column) * 2);
}

bool AvoidsSnow() {
  return gConsole.setup.snowAvoidance && (gConsole.setup.videoMode == 2 || gConsole.setup.videoMode == 3);
}

// With snow avoidance an access waits for the start of a horizontal retrace
// (the end of the one in progress, then the beginning of the next) and is made
// with interrupts disabled from before the waits until after it: an interrupt
// taken between the waits could return when the retrace is nearly over.
void WaitForRetraceStart() {
  platform::DisableInterrupts();
  while ((platform::ReadPort(kStatusPort) & 1) != 0) {
  }
  while ((platform::ReadPort(kStatusPort) & 1) == 0) {
  }
}

void Store(uint16_t offset, uint16_t cell) {
  if (!AvoidsSnow()) {
    platform::StoreDisplayWord(Segment(), offset, cell);
    return;
  }
  WaitForRetraceStart();
  platform::StoreDisplayWord(Segment(), offset, cell);
  platform::EnableInterrupts();
}

uint16_t Load(uint16_t offset) {
  if (!AvoidsSnow()) return platform::LoadDisplayWord(Segment(), offset);
  WaitForRetraceStart();
  const uint16_t cell = platform::LoadDisplayWord(Segment(), offset);
  platform::EnableInterrupts();
  return cell;
}

// Lines 2 to 24 move up one line; line 24 fills with blanks.
void ScrollWindow() {
  const uint8_t columns = gConsole.setup.columns;
  for (uint8_t row = 0; row < kWindowLastRow; ++row) {
    for (uint8_t column = 0; column < columns; ++column) {
      Store(CellOffset(row, column), Load(CellOffset(static_cast<uint8_t>(row + 1), column)));
    }
  }
  const uint16_t blank = static_cast<uint16_t>((gConsole.attribute << 8) | kBlank);
  for (uint8_t column = 0; column < columns; ++column) Store(CellOffset(kWindowLastRow, column), blank);
}

void PutByte(uint8_t byte) {
  ConsoleSetup& at = gConsole.setup;
  if (IsTextMode(at.videoMode)) {
    Store(CellOffset(at.row, at.column), static_cast<uint16_t>((gConsole.attribute << 8) | byte));
  } else {
    platform::SetCursorPosition(at.page, at.row, at.column);
    platform::WriteCharacterGraphics(at.page, byte, gConsole.attribute);
  }
  ++at.column;
  if (at.column >= at.columns) ConsoleLineEnd();  // wraps to column 1 of the next line
}

}  // namespace

void ConsoleStart(const ConsoleSetup& setup) {
  gConsole.setup = setup;
  if (gConsole.setup.columns == 0) gConsole.setup.columns = 80;
  if (gConsole.setup.row >= kScreenRows) gConsole.setup.row = kScreenRows - 1;
  ConsoleUseMessageAttribute();
}

void ConsoleStartAt(const platform::VideoModeInfo& video, const platform::CursorState& cursor, bool snowAvoidance) {
  ConsoleSetup setup;
  setup.videoMode = video.mode;
  setup.columns = video.columns;
  setup.page = video.page;
  setup.row = cursor.row;
  setup.column = cursor.column;
  setup.snowAvoidance = snowAvoidance;
  ConsoleStart(setup);
}

void ConsoleStartAtCursor(bool snowAvoidance) {
  const platform::VideoModeInfo video = platform::ReadVideoMode();
  ConsoleStartAt(video, platform::ReadCursor(video.page), snowAvoidance);
}

void ConsoleUseMessageAttribute() {
  gConsole.attribute = IsTextMode(gConsole.setup.videoMode) ? kTextAttribute : HighestColour(gConsole.setup.videoMode);
}

void ConsoleWrite(const char* bytes, uint16_t count) {
  for (uint16_t index = 0; index < count; ++index) PutByte(static_cast<uint8_t>(bytes[index]));
}

void ConsoleLineEnd() {
  ConsoleSetup& at = gConsole.setup;
  at.column = 0;
  if (!IsTextMode(at.videoMode)) {
    if (at.row < kScreenRows - 1) ++at.row;
    return;
  }
  if (at.row < kWindowLastRow) {
    ++at.row;
    return;
  }
  // On line 24 the window scrolls; on line 25 the writer goes to line 24 first
  // and line 25 keeps what it shows.
  at.row = kWindowLastRow;
  ScrollWindow();
}

ConsolePosition ConsolePositionNow() {
  ConsolePosition position;
  position.page = gConsole.setup.page;
  position.row = gConsole.setup.row;
  position.column = gConsole.setup.column;
  return position;
}
