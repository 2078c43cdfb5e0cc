// A name's open for the host's file code (name_open.h). Only POSIX here, and
// Linux's own call on x86-64.
#include "platform/host/name_open.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>

#include "platform/host/kernel_call.h"

namespace platform {
namespace {

#if defined(__x86_64__)
int OpenCall(const char* name, int flags, mode_t mode) {
  return static_cast<int>(KernelCall(SYS_openat, AT_FDCWD, reinterpret_cast<long>(name), flags, mode));
}
#else
int OpenCall(const char* name, int flags, mode_t mode) {
  const int descriptor = open(name, flags, mode);
  return descriptor >= 0 ? descriptor : -errno;
}
#endif

}  // namespace

int OpenName(const char* name, int flags, mode_t mode) {
  for (;;) {
    const int answer = OpenCall(name, flags, mode);
    if (answer != -EINTR) return answer;
  }
}

}  // namespace platform
