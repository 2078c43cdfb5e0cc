// How a byte is named: in messages as "0Dh", in listings as "\x0D" (two
// capital hex digits either way).
#pragma once

#include <stdint.h>

#include <string>

namespace message_tool {

std::string HexByte(uint8_t byte);
std::string EscapedByte(uint8_t byte);

}  // namespace message_tool
