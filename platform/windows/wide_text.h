// UTF-8 and UTF-16, each into the other, for the names and texts that Win32
// takes and gives in UTF-16 while the programs keep them as UTF-8. No Win32
// call and no C runtime here: the conversion serves a program without one,
// and is tested on any host.
//
// Nothing is lost either way, so a name always comes back to what it was: a
// surrogate without its pair (which Windows names may hold) becomes the three
// bytes that would encode its value, and those three bytes become that
// surrogate again. Only a byte that is not UTF-8 becomes U+FFFD.
#pragma once

#include <stddef.h>

namespace platform {

// The UTF-16 code units of the `lengthBytes` bytes at `text`: their count,
// of which the first `roomUnits` at most are written to `wide`.
size_t WideFromUtf8(const char* text, size_t lengthBytes, char16_t* wide, size_t roomUnits);

// The UTF-8 bytes of the `lengthUnits` code units at `wide`: their count, of
// which the first `roomBytes` at most are written to `text`.
size_t Utf8FromWide(const char16_t* wide, size_t lengthUnits, char* text, size_t roomBytes);

}  // namespace platform
