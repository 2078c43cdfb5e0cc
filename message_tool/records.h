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
#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>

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

// What became of the lines taken so far.
struct LineCounts {
  uint64_t lines = 0;          // lines taken
  uint64_t records = 0;        // records made
  uint64_t errors = 0;         // lines that cannot become a record (each named)
  uint64_t skippedLong = 0;    // left out for their length
  uint64_t skippedBlank = 0;   // left out as blank
  uint64_t skippedFaulty = 0;  // left out with --skip for another fault (each named in a warning)
};

// Makes the records of lines one line at a time and hands each record on as it
// is made, so that no more than one line is ever held. Warnings and errors go
// to standard error as they are found, each naming its line: one run names
// every line that cannot become a record.
class RecordMaker {
 public:
  using Put = std::function<void(std::string_view record)>;
  RecordMaker(const RecordOptions& options, Put put) : options_(options), put_(std::move(put)) {}

  // The record for one line (without its line end), blanks filling it to 80
  // bytes, or its error, or the line counted as left out. A line of which
  // only the start was kept (SourceLine::cut) is longer than a record
  // whatever its start holds: it is named by its length in the file.
  void Take(const SourceLine& line, const LineSource& source);
  // Names a line that cannot become a record for a reason of the caller's own.
  void Refuse(const std::string& error);
  const LineCounts& counts() const { return counts_; }

 private:
  RecordOptions options_;
  Put put_;
  LineCounts counts_;
  std::string bytes_;  // the record being made
};

}  // namespace message_tool
