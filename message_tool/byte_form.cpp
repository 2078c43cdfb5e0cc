// The two forms of a byte.
#include "message_tool/byte_form.h"

#include <stdio.h>

namespace message_tool {

std::string HexByte(uint8_t byte) {
  char form[sizeof "HHh"];
  snprintf(form, sizeof form, "%02Xh", static_cast<unsigned>(byte));
  return form;
}

std::string EscapedByte(uint8_t byte) {
  char form[sizeof "\\xHH"];
  snprintf(form, sizeof form, "\\x%02X", static_cast<unsigned>(byte));
  return form;
}

}  // namespace message_tool
