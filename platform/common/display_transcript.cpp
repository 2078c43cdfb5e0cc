// Display memory of the hosted backends and its transcript. No operating system
// here.
#include "platform/common/display_transcript.h"

#include "platform/platform.h"

namespace platform {
namespace {

constexpr uint32_t kDisplayBytes = 0x8000;
uint8_t gColourMemory[kDisplayBytes];
uint8_t gMonochromeMemory[kDisplayBytes];

char gPending[4096];  // apart from the rest, so that it stays zeroed data of no file space

struct Terminal {
  size_t length = 0;
  int lastRow = -1;
  bool wroteAny = false;
};
Terminal gTerminal;

uint8_t* Memory(uint16_t segment) { return segment == 0xB000 ? gMonochromeMemory : gColourMemory; }

void Put(char c) {
  if (gTerminal.length < sizeof gPending) gPending[gTerminal.length++] = c;
}

}  // namespace

void StoreDisplayWord(uint16_t segment, uint16_t offset, uint16_t cell) {
  if (offset > kDisplayBytes - 2) return;
  uint8_t* memory = Memory(segment);
  memory[offset] = static_cast<uint8_t>(cell & 0xFF);
  memory[offset + 1] = static_cast<uint8_t>(cell >> 8);
  const int row = static_cast<int>((offset % 0x1000) / 160);
  if (gTerminal.wroteAny && row != gTerminal.lastRow) Put('\n');
  if (!gTerminal.wroteAny && row > 0) Put('\n');  // the line end before a message
  gTerminal.lastRow = row;
  gTerminal.wroteAny = true;
  Put(static_cast<char>(cell & 0xFF));
}

uint16_t LoadDisplayWord(uint16_t segment, uint16_t offset) {
  if (offset > kDisplayBytes - 2) return 0x0720;
  const uint8_t* memory = Memory(segment);
  return static_cast<uint16_t>(memory[offset] | (memory[offset + 1] << 8));
}

bool TranscriptHoldsText() { return gTerminal.wroteAny; }

Transcript TakeTranscript() {
  Transcript transcript;
  if (!gTerminal.wroteAny) return transcript;
  Put('\n');                    // the shell's prompt starts on a line of its own
  transcript.bytes = gPending;  // stays as it is until the next store
  transcript.lengthBytes = gTerminal.length;
  gTerminal.length = 0;
  gTerminal.lastRow = -1;
  gTerminal.wroteAny = false;
  return transcript;
}

}  // namespace platform
