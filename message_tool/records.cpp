// Lines to records, with every check that `make` and `add` share.
#include "message_tool/records.h"

#include <stdint.h>

#include "message_tool/cp437.h"
#include "message_tool/message_file.h"
#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

std::string ToCp437(const std::string& line, const LineSource& source) {
  std::string bytes;
  for (size_t at = 0; at < line.size();) {
    const std::optional<DecodedCharacter> decoded = DecodeUtf8(line, at);
    if (!decoded) {
      throw ToolError(source.where + ": byte " + std::to_string(at + 1) + " is not UTF-8 text");
    }
    const std::optional<uint8_t> byte = Cp437Byte(decoded->character);
    if (!byte) {
      throw ToolError(source.where + ": " + DescribeCharacter(decoded->character) + " is not in code page 437");
    }
    bytes.push_back(static_cast<char>(*byte));
    at += decoded->length;
  }
  return bytes;
}

bool IsContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// Whether cutting `bytes` to `length` splits a well-formed UTF-8 sequence.
bool CutSplitsSequence(const std::string& bytes, size_t length) {
  if (length >= bytes.size() || !IsContinuationByte(bytes[length])) return false;
  size_t start = length;
  while (start > 0 && length - start < 3 && IsContinuationByte(bytes[start - 1])) --start;
  if (start == 0) return false;
  const std::optional<DecodedCharacter> decoded = DecodeUtf8(bytes, start - 1);
  return decoded && start - 1 + decoded->length > length;
}

}  // namespace

std::string RecordFromLine(const std::string& line, const LineSource& source, const RecordOptions& options,
                           std::vector<std::string>& warnings) {
  std::string bytes = options.cp437 ? ToCp437(line, source) : line;
  if (bytes.size() > kRecordBytes) {
    const std::string length = std::to_string(bytes.size());
    if (!options.truncate) {
      throw ToolError(source.where + ": " + length + " bytes, more than a record holds (80)");
    }
    if (CutSplitsSequence(bytes, kRecordBytes)) {
      throw ToolError(source.where + ": cutting at 80 bytes would split a UTF-8 character");
    }
    bytes.resize(kRecordBytes);
    warnings.push_back(source.where + ": warning: cut from " + length + " to 80 bytes");
  }
  bytes.append(kRecordBytes - bytes.size(), ' ');
  return bytes;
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

}  // namespace message_tool
