// The lines of a text as `make` reads them: plain lines, or the sayings of a
// fortune file, each with where its bytes lie in the file, so that a message
// names the file line and column of the byte it is about. A file is read a
// block at a time and cut into lines as it is read (line_splitter.h): of a
// line, or a saying, longer than kKeptLineBytes only the start is kept, and
// its length.
//
// A UTF-8 byte-order mark at the start of a text is no part of its first line;
// a text that begins with a UTF-16 byte-order mark is not read at all.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace message_tool {

// A run of a line's text that stands in the file at line `line` from column
// `column` (both from 1). Columns count characters: a UTF-8 character is one,
// and so is a byte that is not UTF-8; a tab is one.
struct LinePiece {
  size_t at = 0;  // where the piece begins in the line's text
  uint64_t line{};
  uint64_t column = 1;
};

struct SourceLine {
  std::string_view text;          // the line's bytes, or the first of them (cut())
  uint64_t length = 0;            // the bytes of the whole line
  std::vector<LinePiece> pieces;  // in order; the first begins at 0

  // Whether only the start of the line is in `text`.
  bool cut() const { return length > text.size(); }
  // The file line the text begins on.
  uint64_t firstLine() const { return pieces.front().line; }
  // The file line and column of byte `offset` of the text (`at` is where the
  // piece that holds it begins).
  LinePiece PlaceOf(size_t offset) const;
};

// Each line of the file `name` ("-": standard input) in order, or each of its
// sayings: sayings are separated by lines holding only "%", and the lines of
// one saying, their blanks and tabs at both ends removed, are joined by one
// blank; empty sayings are left out. A file that cannot be read fails with the
// system's message, and one that begins with a UTF-16 mark fails naming its
// encoding.
void ReadLines(const std::string& name, bool sayings, const std::function<void(const SourceLine&)>& take);

}  // namespace message_tool
