// The host backend's terminal output, written once as the process ends.
#pragma once

namespace platform {
void FlushTerminal();
void InstallBreakHandlers();
void RestoreBreakHandlers();
}  // namespace platform
