// Records as readable lines: what `list` and `pick` show.
//
// Blanks at the end are trimmed, and the backslash is shown as "\\". As text
// (the default), bytes 20h to 7Eh and well-formed UTF-8 characters stand as
// they are; control bytes (00h to 1Fh, 7Fh), the control characters U+0080 to
// U+009F and bytes that are not UTF-8 are shown as "\xHH" (two capital hex
// digits), byte by byte. In ASCII every byte outside 20h to 7Eh is shown so.
// In code page 437 the bytes are shown as the DOS display shows them, in
// UTF-8; only 00h and FFh, which it shows as blanks, keep the escaped form.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace message_tool {

enum class ShowAs : uint8_t { Text, Ascii, Cp437 };

std::string ShowRecord(const std::string& record, ShowAs form);

// "N: text", or "N (short, K bytes): text" for a short last record.
std::string ListingLine(uint64_t number, const std::string& record, ShowAs form);

}  // namespace message_tool
