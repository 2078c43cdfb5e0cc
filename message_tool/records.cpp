// Lines to records, with every check that `make` and `add` share.
#include "message_tool/records.h"

#include <stdint.h>
#include <stdio.h>

#include <optional>

#include "message_tool/cp437.h"
#include "message_tool/message_file.h"

namespace message_tool {
namespace {

constexpr size_t kTabColumns = 8;

bool IsContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }
bool IsControlByte(char byte) {
  const uint8_t value = static_cast<uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

std::string Hex(uint8_t byte) {
  char form[8];
  snprintf(form, sizeof form, "%02Xh", static_cast<unsigned>(byte));
  return form;
}

// Tabs to blanks; the error for the first other control byte, if any.
std::optional<std::string> ExpandTabs(const std::string& line, std::string& expanded) {
  size_t column = 0;
  for (size_t at = 0; at < line.size(); ++at) {
    const char byte = line[at];
    if (byte == '\t') {
      const size_t blanks = kTabColumns - column % kTabColumns;
      expanded.append(blanks, ' ');
      column += blanks;
      continue;
    }
    if (IsControlByte(byte)) {
      return "control byte " + Hex(static_cast<uint8_t>(byte)) + " at byte " + std::to_string(at + 1) +
             " (only tabs are taken, as blanks)";
    }
    expanded.push_back(byte);
    if (!IsContinuationByte(byte)) ++column;
  }
  return std::nullopt;
}

std::optional<std::string> ToCp437(const std::string& line, std::string& bytes) {
  for (size_t at = 0; at < line.size();) {
    const std::optional<DecodedCharacter> decoded = DecodeUtf8(line, at);
    if (!decoded) return "byte " + std::to_string(at + 1) + " is not UTF-8 text";
    const std::optional<uint8_t> byte = Cp437Byte(decoded->character);
    if (!byte) return DescribeCharacter(decoded->character) + " is not in code page 437";
    bytes.push_back(static_cast<char>(*byte));
    at += decoded->length;
  }
  return std::nullopt;
}

// The fewest bytes the record of `line` can take: tabs only add blanks, and in
// code page 437 each UTF-8 character becomes one byte.
size_t LeastRecordBytes(const std::string& line, bool cp437) {
  if (!cp437) return line.size();
  size_t characters = 0;
  for (const char byte : line) characters += IsContinuationByte(byte) ? 0u : 1u;
  return characters;
}

// Where to cut `bytes` to at most 80: in code page 437 every byte is a
// character; otherwise the cut moves back to the start of the UTF-8 character
// that byte 81 lies in.
size_t CutLength(const std::string& bytes, bool cp437) {
  size_t length = kRecordBytes;
  if (cp437) return length;
  size_t back = length;
  while (back > 0 && length - back < 3 && IsContinuationByte(bytes[back])) --back;
  return IsContinuationByte(bytes[back]) ? length : back;
}

}  // namespace

void AddRecordFromLine(const std::string& line, const LineSource& source, const RecordOptions& options,
                       MadeRecords& made) {
  std::string expanded;
  std::string bytes;
  std::optional<std::string> error = ExpandTabs(line, expanded);
  if (!error && options.cp437) error = ToCp437(expanded, bytes);
  if (!options.cp437) bytes = std::move(expanded);
  // A line left out for its length is left out whatever else is wrong with it.
  if (error && options.longLines == LongLines::Skip && LeastRecordBytes(line, options.cp437) > kRecordBytes) {
    ++made.skipped;
    return;
  }
  if (error) {
    made.errors.push_back(source.where + ": " + *error);
    return;
  }
  if (bytes.size() > kRecordBytes) {
    const std::string length = std::to_string(bytes.size());
    if (options.longLines == LongLines::Refuse) {
      made.errors.push_back(source.where + ": " + length + " bytes, more than a record holds (80)");
      return;
    }
    if (options.longLines == LongLines::Skip) {
      ++made.skipped;
      return;
    }
    const size_t cut = CutLength(bytes, options.cp437);
    bytes.resize(cut);
    made.warnings.push_back(source.where + ": warning: cut from " + length + " to " + std::to_string(cut) +
                            " bytes" + (cut < kRecordBytes ? ", before a UTF-8 character" : ""));
  }
  bytes.append(kRecordBytes - bytes.size(), ' ');
  made.records += bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
    lines.push_back(text.substr(start, end - start));
    start = next;
  }
  return lines;
}

std::vector<NumberedLine> FortuneSayings(const std::string& text) {
  std::vector<NumberedLine> sayings;
  NumberedLine saying;
  const auto finish = [&] {
    if (!saying.text.empty()) sayings.push_back(saying);
    saying = {};
  };
  const std::vector<std::string> lines = SplitLines(text);
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (line == "%") {
      finish();
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const size_t last = line.find_last_not_of(" \t");
    if (saying.text.empty()) {
      saying.number = index + 1;
    } else {
      saying.text += ' ';
    }
    saying.text += line.substr(first, last - first + 1);
  }
  finish();
  return sayings;
}

}  // namespace message_tool
