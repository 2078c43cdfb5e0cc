// Bytes written whole to a Win32 handle. Only Win32 here.
#include "platform/windows/whole_write.h"

namespace platform {

bool WriteWhole(win32::Handle output, const char* bytes, size_t countBytes) {
  while (countBytes > 0) {
    win32::Dword written;  // set by every write that succeeds, and read only then
    if (!win32::WriteFile(output, bytes, static_cast<win32::Dword>(countBytes), &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    countBytes -= written;
  }
  return true;
}

}  // namespace platform
