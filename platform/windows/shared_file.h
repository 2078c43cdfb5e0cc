// Files and devices opened as the Windows backend opens them. Only Win32 here.
#pragma once

#include "platform/windows/win32.h"

namespace platform {

// CreateFileA of `name` with `access` and `disposition`, shared for reading and
// writing (so another program can read a file while it is written), normal
// attributes, no security and no template.
win32::Handle OpenShared(const char* name, win32::Dword access, win32::Dword disposition);

}  // namespace platform
