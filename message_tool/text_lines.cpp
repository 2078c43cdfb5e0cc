// Lines and sayings of a text, with the places of their pieces.
#include "message_tool/text_lines.h"

#include <algorithm>

#include "message_tool/cp437.h"
#include "message_tool/line_splitter.h"
#include "message_tool/message_file.h"
#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

// Bytes read at a time.
constexpr size_t kReadBytes = 1 << 17;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// `text` without a UTF-8 byte-order mark at its start; a text that begins
// with a UTF-16 mark fails, naming `name` and the encoding.
std::string_view WithoutByteOrderMark(const std::string& name, std::string_view text) {
  const bool little = text.starts_with(kUtf16LittleEndianMark);
  if (little || text.starts_with(kUtf16BigEndianMark)) {
    throw ToolError(name + ": UTF-16 text (" + (little ? "little" : "big") +
                    "-endian, as Notepad saves \"Unicode\"): save it as UTF-8");
  }
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  return text;
}

// Sayings put together from their lines. Of a saying longer than
// kKeptLineBytes only the start is kept (and the pieces that lie in it).
class SayingJoiner {
 public:
  explicit SayingJoiner(const std::function<void(const SourceLine&)>& take) : take_(take) {}

  void Line(std::string_view kept, uint64_t length, uint64_t number) {
    if (length == 1 && kept == "%") {
      End();
      return;
    }
    const bool cut = length > kept.size();
    size_t first = kept.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
      if (!cut) return;  // blanks only
      first = kept.size();
    }
    // The blanks at the end of a cut line are not known: its bytes count.
    const size_t last = cut ? kept.size() : kept.find_last_not_of(" \t") + 1;
    const size_t joined = saying_.length > 0 ? 1 : 0;
    if (!full_) {
      text_.append(joined, ' ');
      saying_.pieces.push_back(LinePiece{text_.size(), number, first + 1});
      text_.append(kept.substr(first, std::min(last - first, kKeptLineBytes + 1 - text_.size())));
    }
    saying_.length += joined + (cut ? length - first : last - first);
    full_ = full_ || cut || text_.size() > kKeptLineBytes;
  }

  void End() {
    if (saying_.length > 0) {
      saying_.text = KeptPart(text_);
      take_(saying_);
    }
    text_.clear();
    saying_.pieces.clear();
    saying_.length = 0;
    full_ = false;
  }

 private:
  const std::function<void(const SourceLine&)>& take_;
  std::string text_;
  SourceLine saying_;
  bool full_ = false;  // nothing more is kept of the saying
};

}  // namespace

LinePiece SourceLine::PlaceOf(size_t offset) const {
  size_t index = 0;
  while (index + 1 < pieces.size() && pieces[index + 1].at <= offset) ++index;
  LinePiece place = pieces[index];
  for (size_t at = place.at; at < offset; ++at) place.column += IsContinuationByte(text[at]) ? 0u : 1u;
  return place;
}

void ReadLines(const std::string& name, bool sayings, const std::function<void(const SourceLine&)>& take) {
  MessageFile file(name);
  SourceLine line;
  line.pieces.resize(1);
  SayingJoiner joiner(take);
  LineSplitter splitter([&](std::string_view kept, uint64_t length, uint64_t number) {
    if (sayings) {
      joiner.Line(kept, length, number);
      return;
    }
    line.text = kept;
    line.length = length;
    line.pieces[0].line = number;
    take(line);
  });
  std::string block(kReadBytes, char{});
  // Enough of the start to tell a byte-order mark, however a pipe gives it.
  size_t start = 0;
  bool ended = false;
  while (start < kUtf8Mark.size() && !ended) {
    const size_t got = file.ReadNext(block.data() + start, kReadBytes - start);
    ended = got == 0;
    start += got;
  }
  splitter.Add(WithoutByteOrderMark(file.name(), std::string_view(block.data(), start)));
  while (!ended) {
    const size_t got = file.ReadNext(block.data(), kReadBytes);
    ended = got == 0;
    splitter.Add(std::string_view(block.data(), got));
  }
  splitter.End();
  joiner.End();
}

}  // namespace message_tool
