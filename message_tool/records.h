// Text lines to 80-byte records: what `make` and `add` write.
//
// Overstrike is read first (overstrike.h). A tab becomes blanks to the next
// column that is a multiple of 8 (columns counted in characters); every other
// control byte (00h to 1Fh, 7Fh) is refused, so that `check` finds nothing
// wrong in what `make` writes. A line of blanks only is left out (make) or
// refused (add). A line of more than 80 bytes is refused, cut (before a UTF-8
// character, never inside one) or left out, as asked; with --skip a line that
// cannot become a record for another reason is left out too, and named. With
// code page 437 the line is read as UTF-8 and each character becomes its byte
// of the code page, common punctuation that the code page lacks its plain
// form.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "message_tool/text_lines.h"

namespace message_tool {

// What to do with a line longer than a record.
enum class LongLines {
  Refuse,    // an error: nothing is written
  Truncate,  // cut to 80 bytes or a little less (with a warning)
  Skip,      // left out (counted), and so is a line that cannot become a record
};

struct RecordOptions {
  LongLines longLines = LongLines::Refuse;
  bool cp437 = false;        // convert UTF-8 to code page 437
  bool refuseBlank = false;  // a blank line is an error (add), not left out (make)
};

// Where a line came from, for messages: a file, whose places are
// "NAME:LINE:COLUMN", or an argument of add ("argument 2", "argument 2,
// column 5").
struct LineSource {
  std::string name;
  bool inFile = true;
};

// The records made from lines so far, with what was said about them. Errors are
// collected, so one run names every line that cannot become a record.
struct MadeRecords {
  std::string records;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  size_t lines = 0;         // lines taken
  size_t skippedLong = 0;   // left out for their length
  size_t skippedBlank = 0;  // left out as blank
  size_t skippedFaulty = 0;  // left out with --skip for another fault (each named in a warning)
};

// Adds the record for one line (without its line end), blanks filling it to
// 80 bytes, or its error, or counts it as left out.
void AddRecordFromLine(const SourceLine& line, const LineSource& source, const RecordOptions& options,
                       MadeRecords& made);

}  // namespace message_tool
