// A name's open as the host's file code makes it: made again when a signal
// interrupts it, answering a descriptor or minus the errno. On x86-64 it is
// the kernel's own call, made with the processor's instruction, so that no run
// binds the C library's open, and an open that finds nothing never touches the
// errno's location (which a first run would then have to bind); a test
// reaches it through a filter of the process's system calls instead of
// through the C library. Elsewhere it is the C library's open.
#pragma once

#include <sys/types.h>

namespace platform {
int OpenName(const char* name, int flags, mode_t mode);
}  // namespace platform
