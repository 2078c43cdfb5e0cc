// Win32 error codes in DOS terms: the one mapping of the Windows backend. No Win32
// call here, so the mapping is tested on any host.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace platform {

// The answer of a file request that failed with the Win32 code `code`:
// 1 to 18 are DOS's own codes and are passed on; 19 to 31 are the critical-error
// codes 0 to 12 and reach the critical-error handler during the request, as DOS
// reports them through interrupt 24h; sharing and lock violations (32, 33) are
// access denied; a full disk (39, 112) is access denied too, as on the Linux
// host, except on a write (see IsDiskFull); an invalid directory name (267) is
// path not found; every other code is a failure with no DOS code (0), as the
// Linux host answers an unknown failure.
FileReply Win32Failure(uint32_t code);

// A full disk: a write that meets it answers with the bytes it wrote, as DOS
// does, so the program sees a short write.
bool IsDiskFull(uint32_t code);

}  // namespace platform
