// A text cut into lines as its blocks are read, so that memory never holds
// more than the start of one line, however long the line (a file with no line
// ends at all included): each line is handed on with its first bytes, all of
// them up to kKeptLineBytes, and its length. A line is cut at its line feed,
// and a carriage return right before the line feed goes too; a last line
// without a line end counts, an empty remainder does not.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>

namespace message_tool {

// The most of a line that is kept: far more than a record holds, overstrike
// and all, so that only a line that can never become a record is cut.
constexpr size_t kKeptLineBytes = 65536;

// The part of `bytes` that is kept of a longer text: its first kKeptLineBytes,
// ended before the UTF-8 character that the cut may fall in.
std::string_view KeptPart(std::string_view bytes);

class LineSplitter {
 public:
  // `kept` is the line's first bytes (KeptPart of a longer line), `length`
  // the bytes of the whole line, `number` its line number from 1.
  using Take = std::function<void(std::string_view kept, uint64_t length, uint64_t number)>;
  explicit LineSplitter(Take take) : take_(std::move(take)) {}

  // The next bytes of the text.
  void Add(std::string_view bytes);
  // The end of the text: hands on a last line without a line end. Nothing
  // more is added after it.
  void End();

 private:
  void Keep(std::string_view bytes);
  void Hand(std::string_view kept, uint64_t length, char last);

  Take take_;
  std::string partial_;  // the kept start of a line that is not ended yet
  uint64_t partialLength_ = 0;
  char partialLast_{};  // its last byte so far, kept or not
  uint64_t number_ = 1;
};

}  // namespace message_tool
