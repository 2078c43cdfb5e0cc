// Lines to records, with every check that `make` and `add` share.
#include "message_tool/records.h"

#include <stdint.h>

#include <algorithm>

#include "message_tool/byte_form.h"
#include "message_tool/cp437.h"
#include "message_tool/message_file.h"
#include "message_tool/overstrike.h"

namespace message_tool {
namespace {

constexpr size_t kTabColumns = 8;

bool IsControlByte(char byte) {
  const uint8_t value = static_cast<uint8_t>(byte);
  return value < 0x20 || value == 0x7F;
}

// The first fault of a line, and the offset in the (overstruck) line where it
// lies; no fault when `fault` is empty.
struct Fault {
  std::string fault;
  size_t at{};
};

std::string ControlByteFault(char byte) {
  return "control byte " + HexByte(static_cast<uint8_t>(byte)) +
         (byte == '\b' ? " (a backspace: only bold and underlined characters are read)"
                       : " (only tabs are taken, as blanks)");
}

// Tabs to blanks, and the characters to code page 437 when asked: the record's
// bytes before the blanks that fill it, into `bytes`, or the first fault.
Fault Convert(std::string_view line, bool cp437, std::string& bytes) {
  bytes.clear();
  size_t column = 0;
  for (size_t at = 0; at < line.size();) {
    const char byte = line[at];
    if (byte == '\t') {
      const size_t blanks = kTabColumns - column % kTabColumns;
      bytes.append(blanks, ' ');
      column += blanks;
      ++at;
      continue;
    }
    if (IsControlByte(byte)) return {ControlByteFault(byte), at};
    if (!cp437) {
      // The bytes up to the next tab or control byte pass as they are.
      const size_t from = at;
      for (; at < line.size() && !IsControlByte(line[at]); ++at) column += IsContinuationByte(line[at]) ? 0u : 1u;
      bytes.append(line, from, at - from);
      continue;
    }
    ++column;
    const std::optional<DecodedCharacter> decoded = DecodeUtf8(line, at);
    if (!decoded) return {"not UTF-8 text (byte " + HexByte(static_cast<uint8_t>(byte)) + ")", at};
    if (const char* plain = PlainPunctuation(decoded->character)) {
      bytes += plain;
    } else if (const std::optional<uint8_t> code = Cp437Byte(decoded->character)) {
      bytes.push_back(static_cast<char>(*code));
    } else {
      return {DescribeCharacter(decoded->character) + " is not in code page 437", at};
    }
    at += decoded->length;
  }
  return {};
}

// The fewest bytes the record of `line` can take: tabs only add blanks, and in
// code page 437 each UTF-8 character becomes one byte or more.
size_t LeastRecordBytes(std::string_view line, bool cp437) {
  if (!cp437) return line.size();
  size_t characters = 0;
  for (const char byte : line) characters += IsContinuationByte(byte) ? 0u : 1u;
  return characters;
}

// Where to cut `bytes` to at most 80: in code page 437 every byte is a
// character; otherwise the cut moves back to the start of the UTF-8 character
// that byte 81 lies in. (Bytes that fit are cut nowhere.)
size_t CutLength(const std::string& bytes, bool cp437) {
  const size_t length = std::min(bytes.size(), kRecordBytes);
  if (cp437) return length;
  size_t back = length;
  while (back > 0 && length - back < 3 && IsContinuationByte(bytes[back])) --back;
  return IsContinuationByte(bytes[back]) ? length : back;
}

// "NAME:LINE" for a line of a file, "NAME" for an argument.
std::string LinePlace(const LineSource& source, const SourceLine& line) {
  return source.inFile ? source.name + ":" + std::to_string(line.firstLine()) : source.name;
}

// "NAME:LINE:COLUMN", or "NAME, column COLUMN" for an argument.
std::string BytePlace(const LineSource& source, const SourceLine& line, size_t offset) {
  const LinePiece place = line.PlaceOf(offset);
  if (!source.inFile) return source.name + ", column " + std::to_string(place.column);
  return source.name + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

}  // namespace

void RecordMaker::Refuse(const std::string& error) {
  ShowMessage(error);
  ++counts_.errors;
}

void RecordMaker::Take(const SourceLine& line, const LineSource& source) {
  ++counts_.lines;
  const bool cp437 = options_.cp437;
  const Overstruck read = line.text.find('\b') != std::string_view::npos ? ReadOverstrike(line.text) : Overstruck{};
  const std::string_view text = read.TextOf(line.text);
  // Blanks and tabs become blanks only; of a line cut short the rest is not known.
  if (!line.cut() && text.find_first_not_of(" \t") == std::string_view::npos) {
    if (options_.refuseBlank) {
      Refuse(LinePlace(source, line) + ": blank: a record of blanks only makes an empty message");
    } else {
      ++counts_.skippedBlank;
    }
    return;
  }
  // A line left out for its length is left out whatever else is wrong with it.
  if (options_.longLines == LongLines::Skip && LeastRecordBytes(text, cp437) > kRecordBytes) {
    ++counts_.skippedLong;
    return;
  }
  const Fault fault = Convert(text, cp437, bytes_);
  if (!fault.fault.empty()) {
    const std::string place = BytePlace(source, line, read.OriginOf(fault.at));
    if (options_.longLines == LongLines::Skip) {
      ++counts_.skippedFaulty;
      ShowMessage(place + ": left out: " + fault.fault);
    } else {
      Refuse(place + ": " + fault.fault);
    }
    return;
  }
  if (line.cut() || bytes_.size() > kRecordBytes) {
    const std::string length = std::to_string(line.cut() ? line.length : bytes_.size());
    if (options_.longLines == LongLines::Refuse) {
      Refuse(LinePlace(source, line) + ": " + length + " bytes, more than a record holds (80)");
      return;
    }
    if (options_.longLines == LongLines::Skip) {
      ++counts_.skippedLong;
      return;
    }
    const size_t cut = CutLength(bytes_, cp437);
    bytes_.resize(cut);
    ShowMessage(LinePlace(source, line) + ": warning: cut from " + length + " to " + std::to_string(cut) + " bytes" +
                (cut < kRecordBytes ? ", before a UTF-8 character" : ""));
  }
  bytes_.append(kRecordBytes - bytes_.size(), ' ');
  ++counts_.records;
  put_(bytes_);
}

}  // namespace message_tool
