// The lines of a text as `make` reads them: plain lines, or the sayings of a
// fortune file, each with where its bytes lie in the file, so that a message
// names the file line and column of the byte it is about.
//
// A line is cut at its line feed; a carriage return before it goes too. A
// UTF-8 byte-order mark at the start of a text is no part of its first line;
// a text that begins with a UTF-16 byte-order mark is not read at all.
#pragma once

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

namespace message_tool {

// A run of a line's text that stands in the file at line `line` from column
// `column` (both from 1). Columns count characters: a UTF-8 character is one,
// and so is a byte that is not UTF-8; a tab is one.
struct LinePiece {
  size_t at = 0;  // where the piece begins in the line's text
  size_t line{};
  size_t column = 1;
};

struct SourceLine {
  std::string text;
  std::vector<LinePiece> pieces;  // in order; the first begins at 0

  // The file line the text begins on.
  size_t firstLine() const { return pieces.empty() ? 0 : pieces.front().line; }
  // The file line and column of byte `offset` of the text (`at` is where the
  // piece that holds it begins).
  LinePiece PlaceOf(size_t offset) const;
};

// `text` without a UTF-8 byte-order mark at its start. A text that begins
// with a UTF-16 mark fails, naming `name` and the encoding.
std::string WithoutByteOrderMark(const std::string& name, std::string text);

// Each line of `text` in order: split at line feeds, a carriage return before
// each one removed; a last line without a line end counts, an empty remainder
// does not.
void ForEachPlainLine(const std::string& text, const std::function<void(const SourceLine&)>& take);

// Each saying of a fortune file in order: sayings are separated by lines
// holding only "%", and the lines of one saying, their blanks and tabs at both
// ends removed, are joined by one blank. Empty sayings are left out.
void ForEachSaying(const std::string& text, const std::function<void(const SourceLine&)>& take);

}  // namespace message_tool
