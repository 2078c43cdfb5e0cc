// The ending signals held off while a note is being made, so that a run ended
// from outside never leaves a temporary file or a part of a note behind.
#pragma once

namespace platform {
// SIGTERM, SIGHUP, SIGPIPE and SIGALRM wait until the note is in place or
// given up; SIGXFSZ is held for good, so that a file-size limit makes a write
// come back short (a full disk) instead of ending the process.
void HoldEndingSignals();
// Lets the four waiting ending signals through: one that came meanwhile ends
// the process now, the way it would have.
void ReleaseEndingSignals();
}  // namespace platform
