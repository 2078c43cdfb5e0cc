// Bytes written whole to a Win32 handle, for the program's own output (the
// answers to "--help" and "--version", the message on the console). Only Win32
// here.
#pragma once

#include <stddef.h>

#include "platform/windows/win32.h"

namespace platform {

// Writes the `countBytes` bytes at `bytes` to `output` in as many writes as it
// takes; false when a write fails or takes nothing.
bool WriteWhole(win32::Handle output, const char* bytes, size_t countBytes);

}  // namespace platform
