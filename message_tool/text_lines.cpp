// Lines and sayings of a text, with the places of their pieces.
#include "message_tool/text_lines.h"

#include <stdint.h>

#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

bool IsContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr char kUtf16LittleEndianMark[] = "\xFF\xFE";
constexpr char kUtf16BigEndianMark[] = "\xFE\xFF";

bool BeginsWith(const std::string& text, const std::string& mark) { return text.compare(0, mark.size(), mark) == 0; }

// Calls `take` with each line of `text` and its number, from 1.
void ForEachLine(const std::string& text, const std::function<void(std::string&&, size_t)>& take) {
  size_t start = 0;
  for (size_t number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r' && end < text.size()) --end;
    take(text.substr(start, end - start), number);
    start = next;
  }
}

}  // namespace

LinePiece SourceLine::PlaceOf(size_t offset) const {
  size_t index = 0;
  while (index + 1 < pieces.size() && pieces[index + 1].at <= offset) ++index;
  LinePiece place = pieces[index];
  for (size_t at = place.at; at < offset; ++at) place.column += IsContinuationByte(text[at]) ? 0u : 1u;
  return place;
}

std::string WithoutByteOrderMark(const std::string& name, std::string text) {
  if (BeginsWith(text, kUtf16LittleEndianMark) || BeginsWith(text, kUtf16BigEndianMark)) {
    const bool little = BeginsWith(text, kUtf16LittleEndianMark);
    throw ToolError(name + ": UTF-16 text (" + (little ? "little" : "big") +
                    "-endian, as Notepad saves \"Unicode\"): save it as UTF-8");
  }
  if (BeginsWith(text, kUtf8Mark)) text.erase(0, std::string(kUtf8Mark).size());
  return text;
}

void ForEachPlainLine(const std::string& text, const std::function<void(const SourceLine&)>& take) {
  SourceLine line;
  line.pieces.resize(1);
  ForEachLine(text, [&](std::string&& content, size_t number) {
    line.text = std::move(content);
    line.pieces[0].line = number;
    take(line);
  });
}

void ForEachSaying(const std::string& text, const std::function<void(const SourceLine&)>& take) {
  SourceLine saying;
  const auto finish = [&] {
    if (!saying.text.empty()) take(saying);
    saying = {};
  };
  ForEachLine(text, [&](std::string&& line, size_t number) {
    if (line == "%") {
      finish();
      return;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    const size_t last = line.find_last_not_of(" \t");
    if (!saying.text.empty()) saying.text += ' ';
    saying.pieces.push_back(LinePiece{saying.text.size(), number, first + 1});
    saying.text.append(line, first, last - first + 1);
  });
  finish();
}

}  // namespace message_tool
