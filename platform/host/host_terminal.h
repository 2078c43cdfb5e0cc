// The host backend's terminal: the screen's output, written to it once as the
// process ends, and its break keys, caught as Ctrl+Break while the program's
// keyboard handler is in place.
#pragma once

namespace platform {
void FlushTerminal();
void InstallBreakHandlers();
void RestoreBreakHandlers();
}  // namespace platform
