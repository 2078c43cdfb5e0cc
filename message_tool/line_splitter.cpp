// Lines found with memchr; a line that lies whole in a block is handed on
// where it lies, without a copy.
#include "message_tool/line_splitter.h"

#include <string.h>

#include "message_tool/cp437.h"

namespace message_tool {
namespace {

// The largest UTF-8 character.
constexpr size_t kLongestCharacter = 4;

}  // namespace

std::string_view KeptPart(std::string_view bytes) {
  if (bytes.size() <= kKeptLineBytes) return bytes;
  // Back to the start of the character that byte kKeptLineBytes belongs to.
  size_t end = kKeptLineBytes;
  while (end > kKeptLineBytes - kLongestCharacter && IsContinuationByte(bytes[end])) --end;
  return bytes.substr(0, end);
}

void LineSplitter::Add(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* found = memchr(bytes.data(), '\n', bytes.size());
    if (found == nullptr) {
      Keep(bytes);
      return;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(found) - bytes.data());
    const std::string_view line = bytes.substr(0, end);
    if (partialLength_ == 0) {
      Hand(line, line.size(), line.empty() ? 0 : line.back());
    } else {
      Keep(line);
      Hand(partial_, partialLength_, partialLast_);
    }
    bytes.remove_prefix(end + 1);
  }
}

void LineSplitter::End() {
  if (partialLength_ == 0) return;
  // No line feed follows: a carriage return at the end stays.
  take_(KeptPart(partial_), partialLength_, number_);
}

void LineSplitter::Keep(std::string_view bytes) {
  if (bytes.empty()) return;
  // One byte beyond the kept part: it may be the carriage return that goes.
  const size_t room = kKeptLineBytes + 1 - partial_.size();
  partial_.append(bytes.substr(0, room));
  partialLength_ += bytes.size();
  partialLast_ = bytes.back();
}

void LineSplitter::Hand(std::string_view kept, uint64_t length, char last) {
  if (last == '\r') {
    --length;
    if (kept.size() > length) kept.remove_suffix(1);
  }
  take_(KeptPart(kept), length, number_++);
  partial_.clear();
  partialLength_ = 0;
}

}  // namespace message_tool
