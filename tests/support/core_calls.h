// Small functions for calling the core's operations from tests.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text.h"

// A text that shows the bytes of `bytes` (which must outlive it).
inline Text TextOf(const std::string& bytes) {
  return ShowBytes(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
}

inline std::string StringOf(const Text& text) {
  return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}
