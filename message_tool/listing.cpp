// The listing form of records.
#include "message_tool/listing.h"

#include <stdint.h>

#include <optional>

#include "message_tool/byte_form.h"
#include "message_tool/cp437.h"
#include "message_tool/message_file.h"

namespace message_tool {
namespace {

// Turns a record's bytes into one readable line. ListingLine puts the number and any note of a
// short length before what ShowRecord makes; ShowRecord walks the bytes left after trimming and,
// in text form, asks TextCharacterLength whether a whole UTF-8 character may stand there.
constexpr char32_t kFirstControlCharacter = 0x80, kLastControlCharacter = 0x9F;

// The bytes of the UTF-8 character at `at` that is shown as it is (0 for none).
size_t TextCharacterLength(const std::string& record, size_t at) {
  const std::optional<DecodedCharacter> decoded = DecodeUtf8(record, at);
  if (!decoded || decoded->character < kFirstControlCharacter) return 0;
  return decoded->character <= kLastControlCharacter ? 0 : decoded->length;
}

}  // namespace

std::string ShowRecord(const std::string& record, ShowAs form) {
  size_t end = record.size();
  while (end > 0 && record[end - 1] == ' ') --end;
  const std::string trimmed = record.substr(0, end);
  std::string shown;
  for (size_t index = 0; index < end;) {
    const uint8_t byte = static_cast<uint8_t>(trimmed[index]);
    size_t length = 1;
    // Tested before the printable range, which holds 5Ch too: a backslash in the record stays
    // distinct from one that begins an escape.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown.push_back(static_cast<char>(byte));
    } else if (form == ShowAs::Cp437 && byte != 0x00 && byte != 0xFF) {
      shown += EncodeUtf8(Cp437Character(byte));
    } else if (form == ShowAs::Text && (length = TextCharacterLength(trimmed, index)) > 0) {
      shown.append(trimmed, index, length);
    } else {
      // The failed test above left 0 in length, and index would never move on. A lone E2h advances
      // by 1 here, while E2h 82h ACh advances by 3 above.
      length = 1;
      shown += EscapedByte(byte);
    }
    index += length;
  }
  return shown;
}

std::string ListingLine(uint64_t number, const std::string& record, ShowAs form) {
  std::string line = std::to_string(number);
  if (record.size() < kRecordBytes)
    line += " (short, " + std::to_string(record.size()) + (record.size() == 1 ? " byte)" : " bytes)");
  return line + ": " + ShowRecord(record, form) + "\n";
}

}  // namespace message_tool
