// Files and devices opened as the Windows backend opens them. Only Win32 here.
#include "platform/windows/shared_file.h"

namespace platform {

win32::Handle OpenShared(const char* name, win32::Dword access, win32::Dword disposition) {
  return win32::CreateFileA(name, access, win32::kShareRead | win32::kShareWrite, nullptr, disposition,
                            win32::kAttributeNormal, nullptr);
}

}  // namespace platform
