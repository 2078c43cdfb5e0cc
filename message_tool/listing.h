// Records as readable lines: what `list` and `pick` show.
//
// Blanks at the end are trimmed. Bytes 20h to 7Eh stand as they are, except
// the backslash, shown as "\\"; every other byte is shown as "\xHH" (two
// capital hex digits). With code page 437 the bytes are shown as the DOS
// display shows them, in UTF-8; only 00h and FFh, which it shows as blanks,
// and the backslash keep the escaped forms.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace message_tool {

std::string ShowRecord(const std::string& record, bool cp437);

// "N: text", or "N (short, K bytes): text" for a short last record.
std::string ListingLine(uint64_t number, const std::string& record, bool cp437);

}  // namespace message_tool
