// The host backend's environment block: the process's environment, as the C
// library hands it to main.
#pragma once

namespace platform {
// `entries` is a list of "NAME=value" strings ended by a null pointer; until it
// is given, the block is empty.
void UseEnvironment(char* const* entries);
}  // namespace platform
