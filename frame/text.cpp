// Releasing texts: only a text that owns its block gives string memory back.
#include "frame/text.h"

#include "frame/string_memory.h"

void ReleaseText(Text& text) {
  if (text.owned) Release(const_cast<uint8_t*>(text.bytes));
  text = Text{};
}
