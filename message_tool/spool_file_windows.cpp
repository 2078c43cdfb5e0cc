// The tool's temporary file on Windows: made in the folder of temporary files
// under a name of the process's number and a count, shared with no other
// handle, and deleted by the system when its handle is closed.
#include <algorithm>

#include "message_tool/spool_file.h"
#include "message_tool/tool_error.h"
#include "message_tool/windows_text.h"
#include "platform/windows/win32.h"

namespace message_tool {
namespace {

constexpr win32::Dword kFolderRoom = 261;
constexpr int kNameAttempts = 100;

win32::Handle HandleOf(intptr_t file) { return reinterpret_cast<win32::Handle>(file); }

// `number` as eight hexadecimal digits after `name`.
void PutNumber(std::u16string& name, uint32_t number) {
  for (int shift = 28; shift >= 0; shift -= 4) name.push_back(u"0123456789abcdef"[(number >> shift) & 0xF]);
}

}  // namespace

SpoolFile::SpoolFile() {
  char16_t folder[kFolderRoom] = {};
  const win32::Dword length = win32::GetTempPathW(kFolderRoom, folder);
  if (length == 0 || length >= kFolderRoom) FailWithSystemMessage("the folder of temporary files");
  name_ = "a temporary file in " + Utf8Of(folder, length);
  win32::Handle file = win32::kInvalidHandle;
  for (int attempt = 0; attempt < kNameAttempts && file == win32::kInvalidHandle; ++attempt) {
    std::u16string name(folder, length);
    name += u"hello-message-";
    PutNumber(name, win32::GetCurrentProcessId());
    name += u"-";
    PutNumber(name, static_cast<uint32_t>(attempt));
    file = win32::CreateFileW(name.c_str(), win32::kGenericRead | win32::kGenericWrite, 0, nullptr, win32::kCreateNew,
                              win32::kAttributeTemporary | win32::kFlagDeleteOnClose, nullptr);
    if (file == win32::kInvalidHandle && win32::GetLastError() != win32::kErrorFileExists) break;
  }
  if (file == win32::kInvalidHandle) FailWithSystemMessage(name_);
  file_ = reinterpret_cast<intptr_t>(file);
}

SpoolFile::~SpoolFile() { win32::CloseHandle(HandleOf(file_)); }

void SpoolFile::Rewind() {
  if (!win32::SetFilePointerEx(HandleOf(file_), 0, nullptr, win32::kFromStart)) FailWithSystemMessage(name_);
}

size_t SpoolFile::Read(char* into, size_t count) {
  win32::Dword got = 0;
  const win32::Dword asked = static_cast<win32::Dword>(std::min<size_t>(count, 1 << 20));
  if (!win32::ReadFile(HandleOf(file_), into, asked, &got, nullptr)) FailWithSystemMessage(name_);
  return got;
}

}  // namespace message_tool
