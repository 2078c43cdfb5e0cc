// The listing form of records.
#include "message_tool/listing.h"

#include <stdint.h>
#include <stdio.h>

#include "message_tool/cp437.h"
#include "message_tool/message_file.h"

namespace message_tool {
namespace {

// Always four characters, as two digits are padded with a zero: byte 0Ah gives \x0A.
std::string Escaped(uint8_t byte) {
  char form[8];
  snprintf(form, sizeof form, "\\x%02X", static_cast<unsigned>(byte));
  return form;
}

}  // namespace

std::string ShowRecord(const std::string& record, bool cp437) {
  // Only trailing 20h bytes are dropped, so zero bytes at the end still show, and a record of
  // blanks alone gives an empty text.
  size_t end = record.size();
  while (end > 0 && record[end - 1] == ' ') --end;
  std::string shown;
  for (size_t index = 0; index < end; ++index) {
    const uint8_t byte = static_cast<uint8_t>(record[index]);
    // Doubling keeps the listing unambiguous: a record holding the four characters \x41 shows as
    // \\x41, which can't be taken for an escaped byte.
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      shown.push_back(static_cast<char>(byte));
    } else if (cp437 && byte != 0x00 && byte != 0xFF) {
      // With cp437 set, 01h to 1Fh, 7Fh and 80h to FEh come here; one byte may become several
      // UTF-8 bytes.
      shown += EncodeUtf8(Cp437Character(byte));
    } else {
      shown += Escaped(byte);
    }
  }
  return shown;
}

std::string ListingLine(uint64_t number, const std::string& record, bool cp437) {
  std::string line = std::to_string(number);
  if (record.size() < kRecordBytes) line += " (short, " + std::to_string(record.size()) + (record.size() == 1 ? " byte)" : " bytes)");
  return line + ": " + ShowRecord(record, cp437) + "\n";
}

}  // namespace message_tool
