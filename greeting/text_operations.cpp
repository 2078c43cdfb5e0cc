// TextLeft, TextMid, TextJoin and TextToNumber.
#include "greeting/text_operations.h"

#include "frame/bytes.h"

#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/string_memory.h"

Text CopyToStringMemory(const uint8_t* bytes, uint16_t length) {
  Text text;
  // An empty result takes no string memory: it stays a default Text, without a block.
  if (length == 0) return text;
  uint8_t* block = Allocate(length);
  CopyBytes(block, bytes, length);
  text.bytes = block;
  text.length = length;
  text.owned = true;
  return text;
}

Text TextLeft(const Text& text, int16_t count) {
  if (count < 0) RaiseError(kErrorIllegalArgument);
  // The count is known not to be negative here, so the cast keeps its value. A count beyond the
  // end takes the whole text.
  const uint16_t taken = static_cast<uint16_t>(count) < text.length ? static_cast<uint16_t>(count) : text.length;
  return CopyToStringMemory(text.bytes, taken);
}

Text TextMid(const Text& text, int16_t start, int16_t count) {
  if (start < 1 || count < 0) RaiseError(kErrorIllegalArgument);
  const uint16_t first = static_cast<uint16_t>(start - 1);
  // This also keeps the subtraction below from wrapping: start 6 in a text of 5 gives first = 5
  // and the empty text.
  if (first >= text.length) return Text{};
  const uint16_t available = static_cast<uint16_t>(text.length - first);
  // In a text of 5, start 4 and count 5 leave 2 characters available, so 2 are taken.
  const uint16_t taken = static_cast<uint16_t>(count) < available ? static_cast<uint16_t>(count) : available;
  return CopyToStringMemory(text.bytes + first, taken);
}

Text TextJoin(const Text& first, const Text& second) {
  // Summed in 32 bits, since two 16-bit lengths could wrap and slip past the limit.
  const uint32_t length = uint32_t{first.length} + second.length;
  if (length > kLongestTextBytes) RaiseError(kErrorTextTooLong);
  Text joined;
  if (length == 0) return joined;
  uint8_t* block = Allocate(length);
  if (first.length > 0) CopyBytes(block, first.bytes, first.length);
  if (second.length > 0) CopyBytes(block + first.length, second.bytes, second.length);
  joined.bytes = block;
  joined.length = static_cast<uint16_t>(length);
  joined.owned = true;
  return joined;
}

Extended TextToNumber(const Text& text) {
  const Extended ten = ExtendedFromInteger(10);
  Extended value;
  for (uint16_t index = 0; index < text.length; ++index) {
    const uint8_t byte = text.bytes[index];
    // "12:30" gives 12; a leading space or sign gives 0.
    if (byte < '0' || byte > '9') break;
    value = Add(Multiply(value, ten), ExtendedFromInteger(byte - '0'));
  }
  return value;
}
