// Text lines to 80-byte records: what `make` and `add` write.
//
// A line is cut at its line feed; a carriage return before it goes too. A line
// of more than 80 bytes is an error unless cutting is asked for, and a cut that
// would split a UTF-8 sequence is refused. With code page 437 the line is read
// as UTF-8 and each character becomes its byte of the code page.
#pragma once

#include <string>
#include <vector>

namespace message_tool {

struct RecordOptions {
  bool truncate = false;  // cut long lines to 80 bytes (with a warning)
  bool cp437 = false;     // convert UTF-8 to code page 437
};

// Where a line came from, for messages: "greetings.txt:3", "argument 2".
struct LineSource {
  std::string where;
};

// The record for one line (without its line end): blanks fill it to 80 bytes.
// Warnings (a cut) are added to `warnings`; errors throw ToolError.
std::string RecordFromLine(const std::string& line, const LineSource& source, const RecordOptions& options,
                           std::vector<std::string>& warnings);

// The lines of a text: split at line feeds, a carriage return before each one
// removed; a last line without a line end counts, an empty remainder does not.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace message_tool
