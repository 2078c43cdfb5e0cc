// Names and texts between the tool's UTF-8 and the UTF-16 of Win32, through
// the Windows backend's conversion (platform/windows/wide_text.h). Windows
// build only.
#pragma once

#include <stddef.h>

#include <string>

namespace message_tool {

// The UTF-16 form of `text`; its c_str() is zero-ended, as Win32 takes a name.
std::u16string WideOf(const std::string& text);

// The UTF-8 form of the `lengthUnits` code units at `wide`.
std::string Utf8Of(const char16_t* wide, size_t lengthUnits);

}  // namespace message_tool
