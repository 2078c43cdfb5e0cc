// Text lines to 80-byte records: what `make` and `add` write.
//
// A line is cut at its line feed; a carriage return before it goes too. A tab
// becomes blanks to the next column that is a multiple of 8 (columns counted in
// characters); every other control byte (00h to 1Fh, 7Fh) is refused, so that
// `check` finds nothing wrong in what `make` writes. A line of more than 80
// bytes is refused, cut (before a UTF-8 character, never inside one) or left
// out, as asked. With code page 437 the line is read as UTF-8 and each
// character becomes its byte of the code page.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

namespace message_tool {

// What to do with a line longer than a record.
enum class LongLines {
  Refuse,    // an error: nothing is written
  Truncate,  // cut to 80 bytes or a little less (with a warning)
  Skip,      // left out (counted)
};

struct RecordOptions {
  LongLines longLines = LongLines::Refuse;
  bool cp437 = false;  // convert UTF-8 to code page 437
};

// Where a line came from, for messages: "greetings.txt:3", "argument 2".
struct LineSource {
  std::string where;
};

// The records made from lines so far, with what was said about them. Errors are
// collected, so one run names every line that cannot become a record.
struct MadeRecords {
  std::string records;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  size_t skipped = 0;  // lines left out for their length
};

// Adds the record for one line (without its line end), blanks filling it to
// 80 bytes, or its error, or counts it as left out.
void AddRecordFromLine(const std::string& line, const LineSource& source, const RecordOptions& options,
                       MadeRecords& made);

// The lines of a text: split at line feeds, a carriage return before each one
// removed; a last line without a line end counts, an empty remainder does not.
std::vector<std::string> SplitLines(const std::string& text);

// A line of a text with the number of the text line it starts on, from 1.
struct NumberedLine {
  size_t number = 0;
  std::string text;
};

// The sayings of a fortune file: they are separated by lines holding only
// "%", and the lines of one saying, their blanks and tabs at both ends
// removed, are joined by one blank. Empty sayings are left out.
std::vector<NumberedLine> FortuneSayings(const std::string& text);

}  // namespace message_tool
