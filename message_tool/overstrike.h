// Overstrike read as a terminal shows it: a backspace steps back over the
// character before it, and the character after it is struck over that one.
// A character struck over itself is a bold character, and an underscore struck
// over a character (or a character over an underscore) an underlined one:
// either way the character stays, once. A line whose backspaces do anything
// else (strike one character over another, step back over nothing, a tab or a
// control byte, or strike over nothing) is left as it is, so that its first
// backspace is named as the control byte it is.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace message_tool {

struct Overstruck {
  std::string text;
  // For each byte of `text`, the offset of the byte of the line it comes
  // from; empty (and `text` too) when the line stays as it was.
  std::vector<size_t> origins;

  // The line as shown: `text`, or `line` itself when it stays as it was.
  std::string_view TextOf(std::string_view line) const { return origins.empty() ? line : std::string_view(text); }
  size_t OriginOf(size_t offset) const { return origins.empty() ? offset : origins[offset]; }
};

Overstruck ReadOverstrike(std::string_view line);

}  // namespace message_tool
