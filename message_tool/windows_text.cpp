// UTF-8 and UTF-16 strings, measured first and converted into their room.
#include "message_tool/windows_text.h"

#include "platform/windows/wide_text.h"

namespace message_tool {

std::u16string WideOf(const std::string& text) {
  std::u16string wide(platform::WideFromUtf8(text.data(), text.size(), nullptr, 0), u'\0');
  platform::WideFromUtf8(text.data(), text.size(), wide.data(), wide.size());
  return wide;
}

std::string Utf8Of(const char16_t* wide, size_t lengthUnits) {
  std::string text(platform::Utf8FromWide(wide, lengthUnits, nullptr, 0), '\0');
  platform::Utf8FromWide(wide, lengthUnits, text.data(), text.size());
  return text;
}

}  // namespace message_tool
