// The display on a POSIX host: the transcript of the screen in memory
// (platform/common/display_transcript.h) goes to the controlling terminal
// (/dev/tty), never to standard output or standard error, so redirecting them
// captures nothing. Without a terminal it goes to standard error, so that a
// failure is never silent. Only POSIX here.
#include <fcntl.h>
#include <unistd.h>

#include "platform/common/display_transcript.h"
#include "platform/host/host_terminal.h"
#include "platform/host/system_calls.h"

namespace platform {

void FlushTerminal() {
  const Transcript transcript = TakeTranscript();
  if (transcript.lengthBytes == 0) return;
  int descriptor = System().openName("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  const bool ownDescriptor = descriptor >= 0;
  if (!ownDescriptor) descriptor = STDERR_FILENO;
  size_t written = 0;
  while (written < transcript.lengthBytes) {
    const ssize_t put = System().write(descriptor, transcript.bytes + written, transcript.lengthBytes - written);
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  if (ownDescriptor) System().close(descriptor);
}

}  // namespace platform
