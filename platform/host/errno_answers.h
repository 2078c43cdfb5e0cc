// What a POSIX failure is in DOS terms, for the host's file requests: one
// table from errno to a DOS error code or a critical-error code. No system
// call here.
#pragma once

#include <stdint.h>

#include "platform/common/replacement_system.h"
#include "platform/platform.h"

namespace platform {

// The answer of a request that failed with `errnoValue`: DOS's carry and code,
// or a critical error that the handler records during the request (DOS then
// reports the request failed as well). EIO is the critical error
// `ioCriticalCode`: a read fault when reading, a write fault when writing, a
// general failure elsewhere. An errno that the table lacks is DOS's code 0.
FileReply FailedWithErrno(int errnoValue, uint8_t ioCriticalCode = kCriticalGeneralFailure);

// The same for a replacement step's code (an errno, or kNameTooLong, which is
// "path not found" as any name that has no room).
FileReply FailedWithSystemCode(SystemCode code);

}  // namespace platform
