// Files as bytes, through Win32 calls (platform/windows/win32.h), so that
// every failure has its Win32 code and Windows's own message for it. Names go
// to Windows as UTF-16 (the ...W calls), from the UTF-8 the tool keeps.
// Standard input and output are read and written through their handles, never
// through the C runtime's streams, so their bytes pass unchanged to a file or
// a pipe (no CR LF added or taken away, no Ctrl+Z taken for an end); a
// console is given the text as UTF-16, so that it shows UTF-8 text as it is.
// The POSIX build has its own file layer (message_file_posix.cpp).
#include <algorithm>
#include <string_view>

#include "channels/file_service.h"
#include "frame/run_state.h"
#include "message_tool/message_file.h"
#include "message_tool/output_file.h"
#include "message_tool/program_open.h"
#include "message_tool/tool_error.h"
#include "message_tool/windows_text.h"
#include "platform/windows/win32.h"
#include "platform/windows/win32_errors.h"

namespace message_tool {
namespace {

constexpr win32::Dword kChunkBytes = 1 << 20;
constexpr win32::Dword kShareAll = win32::kShareRead | win32::kShareWrite | win32::kShareDelete;

// Windows's own message for the Win32 code `code`.
std::string SystemMessage(win32::Dword code) {
  char16_t text[256] = {};
  win32::Dword length = win32::FormatMessageW(win32::kFormatFromSystem | win32::kFormatIgnoreInserts, nullptr, code, 0,
                                              text, sizeof text / sizeof text[0], nullptr);
  // Windows ends its messages with a full stop and CR LF.
  while (length > 0 && (text[length - 1] == u'\r' || text[length - 1] == u'\n' || text[length - 1] == u' ' ||
                        text[length - 1] == u'.')) {
    --length;
  }
  if (length == 0) return "Windows error " + std::to_string(code);
  return Utf8Of(text, length);
}

[[noreturn]] void FailWithCode(const std::string& name, win32::Dword code) {
  throw ToolError(name + ": " + SystemMessage(code));
}

// Closes `file` and fails with the message of the failure that came first.
[[noreturn]] void CloseAndFail(win32::Handle file, const std::string& name) {
  const win32::Dword code = win32::GetLastError();
  win32::CloseHandle(file);
  FailWithCode(name, code);
}

win32::Handle HandleOf(intptr_t file) { return reinterpret_cast<win32::Handle>(file); }

// A folder cannot be opened as a file: Windows answers access denied, which
// would send the user looking for permissions.
[[noreturn]] void FailToOpen(const std::string& name) {
  const win32::Dword code = win32::GetLastError();
  const win32::Dword attributes = win32::GetFileAttributesW(WideOf(name).c_str());
  if (code == win32::kErrorAccessDenied && attributes != win32::kInvalidFileAttributes &&
      (attributes & win32::kAttributeDirectory) != 0) {
    throw ToolError(name + ": is a folder");
  }
  FailWithCode(name, code);
}

win32::Handle OpenForReading(const std::string& name) {
  const win32::Handle file = win32::CreateFileW(WideOf(name).c_str(), win32::kGenericRead, kShareAll, nullptr,
                                                win32::kOpenExisting, win32::kAttributeNormal, nullptr);
  if (file == win32::kInvalidHandle) FailToOpen(name);
  return file;
}

// Reads up to `count` bytes at the file's place (or at `at`, when given);
// the bytes read, 0 at the end. A pipe whose writer has gone has ended.
win32::Dword ReadSome(win32::Handle file, const std::string& name, char* into, win32::Dword count,
                      win32::Overlapped* at = nullptr) {
  win32::Dword got = 0;
  if (!win32::ReadFile(file, into, count, &got, at)) {
    const win32::Dword code = win32::GetLastError();
    if (code == win32::kErrorBrokenPipe || code == win32::kErrorHandleEof) return 0;
    FailWithCode(name, code);
  }
  return got;
}

// Writes everything; false (GetLastError set) when a write fails. A write that
// writes nothing counts as a full disk.
bool WriteAll(win32::Handle file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const win32::Dword count = static_cast<win32::Dword>(std::min<size_t>(bytes.size() - done, kChunkBytes));
    win32::Dword put = 0;
    if (!win32::WriteFile(file, bytes.data() + done, count, &put, nullptr)) return false;
    if (put == 0) {
      win32::SetLastError(win32::kErrorDiskFull);
      return false;
    }
    done += put;
  }
  return true;
}

bool IsConsole(win32::Handle handle) {
  win32::Dword mode = 0;
  return win32::GetConsoleMode(handle, &mode) != 0;
}

// Text for a console: lines ended by CR LF, in UTF-16, a block at a time.
bool WriteConsoleText(win32::Handle console, const std::string& text) {
  std::string lines;
  for (const char byte : text) {
    if (byte == '\n') lines.push_back('\r');
    lines.push_back(byte);
  }
  const std::u16string wide = WideOf(lines);
  for (size_t done = 0; done < wide.size();) {
    const win32::Dword count = static_cast<win32::Dword>(std::min<size_t>(wide.size() - done, 8192));
    win32::Dword put = 0;
    if (!win32::WriteConsoleW(console, wide.data() + done, count, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

// Locks the whole of `file` for this handle alone, waiting for other holders.
bool LockWhole(win32::Handle file, win32::Overlapped& place) {
  return win32::LockFileEx(file, win32::kLockExclusive, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &place) != 0;
}

}  // namespace

void FailWithSystemMessage(const std::string& name) { FailWithCode(name, win32::GetLastError()); }

MessageFile::MessageFile(const std::string& name) : name_(ShownName(name)), owned_(name != kStandardInputName) {
  const win32::Handle file = owned_ ? OpenForReading(name) : win32::GetStdHandle(win32::kStandardInput);
  regular_ = win32::GetFileType(file) == win32::kFileTypeDisk;
  int64_t size = 0;
  if (regular_ && !win32::GetFileSizeEx(file, &size)) {
    if (owned_) CloseAndFail(file, name_);
    FailWithSystemMessage(name_);
  }
  length_ = static_cast<uint64_t>(size);
  file_ = reinterpret_cast<intptr_t>(file);
}

MessageFile::~MessageFile() {
  if (owned_) win32::CloseHandle(HandleOf(file_));
}

size_t MessageFile::ReadNext(char* into, size_t count) {
  return ReadSome(HandleOf(file_), name_, into, static_cast<win32::Dword>(std::min<size_t>(count, kChunkBytes)));
}

size_t MessageFile::ReadAt(uint64_t at, char* into, size_t count) {
  win32::Overlapped place;
  place.offset = static_cast<win32::Dword>(at);
  place.offsetHigh = static_cast<win32::Dword>(at >> 32);
  return ReadSome(HandleOf(file_), name_, into, static_cast<win32::Dword>(std::min<size_t>(count, kChunkBytes)),
                  &place);
}

void WriteStandardOutput(const std::string& bytes) {
  const win32::Handle output = win32::GetStdHandle(win32::kStandardOutput);
  if (!(IsConsole(output) ? WriteConsoleText(output, bytes) : WriteAll(output, bytes))) {
    FailWithSystemMessage("standard output");
  }
}

void WriteText(TextStream stream, const std::string& text) {
  const bool toOutput = stream == TextStream::Output;
  const win32::Handle output = win32::GetStdHandle(toOutput ? win32::kStandardOutput : win32::kStandardError);
  std::string lines;
  for (const char byte : text) {
    if (byte == '\n') lines.push_back('\r');
    lines.push_back(byte);
  }
  if (!(IsConsole(output) ? WriteConsoleText(output, text) : WriteAll(output, lines))) {
    FailWithSystemMessage(toOutput ? "standard output" : "standard error");
  }
}

uint16_t ProgramOpenError(const std::string& name) {
  // As the Windows backend opens the message file: for reading and writing,
  // shared for both, its failure in DOS terms and then the program's error.
  const win32::Handle file = win32::CreateFileW(WideOf(name).c_str(), win32::kGenericRead | win32::kGenericWrite,
                                                win32::kShareRead | win32::kShareWrite, nullptr, win32::kOpenExisting,
                                                win32::kAttributeNormal, nullptr);
  if (file != win32::kInvalidHandle) {
    win32::CloseHandle(file);
    return 0;
  }
  gRun.error.criticalErrorRecorded = false;
  const platform::FileReply reply = platform::Win32Failure(win32::GetLastError());
  return gRun.error.criticalErrorRecorded ? TranslateCriticalError(gRun.error.criticalErrorCode)
                                          : TranslateDosError(reply.errorCode);
}

bool WriteToFile(platform::SystemHandle handle, const char* bytes, size_t count, platform::SystemCode& failure) {
  if (WriteAll(reinterpret_cast<win32::Handle>(handle), std::string_view(bytes, count))) return true;
  failure = win32::GetLastError();
  return false;
}

std::string SystemCodeMessage(platform::SystemCode code) { return SystemMessage(code); }

void RefuseLinkToADevice(const std::string&) {}

void AppendRecords(const std::string& name, const std::string& records) {
  const win32::Handle file =
      win32::CreateFileW(WideOf(name).c_str(), win32::kGenericRead | win32::kGenericWrite, kShareAll, nullptr,
                         win32::kOpenAlways, win32::kAttributeNormal, nullptr);
  if (file == win32::kInvalidHandle) FailToOpen(name);
  const bool regular = win32::GetFileType(file) == win32::kFileTypeDisk;
  // The lock is held from the length check to the close, so the records of
  // appends made at the same time never land between each other's checks.
  win32::Overlapped lockPlace;
  if (regular && !LockWhole(file, lockPlace)) CloseAndFail(file, name);
  int64_t end = 0;
  // The records go where the file ends under the lock.
  if (regular &&
      (!win32::GetFileSizeEx(file, &end) || !win32::SetFilePointerEx(file, end, nullptr, win32::kFromStart))) {
    CloseAndFail(file, name);
  }
  if (regular && end % static_cast<int64_t>(kRecordBytes) != 0) {
    win32::CloseHandle(file);
    throw ToolError(name + ": " + std::to_string(end) + " bytes is no whole number of 80-byte records (" +
                    std::to_string(end % static_cast<int64_t>(kRecordBytes)) +
                    " left over): a new record would not start at a record boundary; nothing added");
  }
  if (!WriteAll(file, records)) {
    const win32::Dword code = win32::GetLastError();
    // Nothing of a failed append stays: the file is cut back to where it ended.
    if (regular && (!win32::SetFilePointerEx(file, end, nullptr, win32::kFromStart) || !win32::SetEndOfFile(file))) {
      win32::CloseHandle(file);
      throw ToolError(name + ": " + SystemMessage(code) + "; the part written could not be taken back");
    }
    win32::SetLastError(code);
    CloseAndFail(file, name);
  }
  if (regular) win32::UnlockFileEx(file, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &lockPlace);
  if (!win32::CloseHandle(file)) FailWithSystemMessage(name);
}

}  // namespace message_tool
