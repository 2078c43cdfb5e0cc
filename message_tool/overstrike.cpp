// Overstrike, a cell at a time: each cell of the line as shown holds one
// character, named by where its bytes lie in the line.
#include "message_tool/overstrike.h"

#include <stdint.h>

#include "message_tool/cp437.h"

namespace message_tool {
namespace {

constexpr char kBackspace = '\b';

struct Cell {
  size_t at{};
  size_t length{};
};

bool IsPrintable(std::string_view line, const Cell& cell) {
  const uint8_t lead = static_cast<uint8_t>(line[cell.at]);
  return lead >= 0x20 && lead != 0x7F;
}

bool IsUnderscore(std::string_view line, const Cell& cell) { return cell.length == 1 && line[cell.at] == '_'; }

// The bytes of the character at `at`: a UTF-8 character whole, otherwise one byte.
size_t CharacterLength(std::string_view line, size_t at) {
  const std::optional<DecodedCharacter> decoded = DecodeUtf8(line, at);
  return decoded ? decoded->length : 1;
}

}  // namespace

Overstruck ReadOverstrike(std::string_view line) {
  const Overstruck unchanged;
  if (line.find(kBackspace) == std::string::npos) return unchanged;
  std::vector<Cell> cells;
  size_t cursor = 0;  // the cell the next character goes into
  for (size_t at = 0; at < line.size();) {
    if (line[at] == kBackspace) {
      if (cursor == 0 || !IsPrintable(line, cells[cursor - 1])) return unchanged;
      --cursor;
      ++at;
      continue;
    }
    const Cell struck{at, CharacterLength(line, at)};
    at += struck.length;
    if (cursor == cells.size()) {
      cells.push_back(struck);
    } else {
      const Cell under = cells[cursor];
      const bool same =
          under.length == struck.length && line.compare(under.at, under.length, line, struck.at, struck.length) == 0;
      if (!IsPrintable(line, struck)) return unchanged;
      if (!same && !IsUnderscore(line, under) && !IsUnderscore(line, struck)) return unchanged;
      if (IsUnderscore(line, under)) cells[cursor] = struck;
    }
    ++cursor;
  }
  if (cursor != cells.size()) return unchanged;  // stepped back over characters that nothing struck
  Overstruck read;
  for (const Cell& cell : cells) {
    read.text.append(line, cell.at, cell.length);
    for (size_t index = 0; index < cell.length; ++index) read.origins.push_back(cell.at + index);
  }
  return read;
}

}  // namespace message_tool
