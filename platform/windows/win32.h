// The part of the Win32 API (KERNEL32.dll) that the Windows backend and the
// message file tool call,
// declared here from the documented interface: the functions with their C
// names, the x64 calling convention of the target, and the constants they take.
// The functions of UTF-16 names and texts (the ...W ones) take them as
// char16_t, Windows's WCHAR.
#pragma once

#include <stdint.h>

namespace win32 {

using Bool = int;
using Dword = uint32_t;
using Handle = void*;

// CreateFileA reports failure with this value and not with null, so a null test would miss it; the
// file table can therefore use null for a free slot. The integer-to-pointer cast is not allowed in
// a constant expression, hence const and not constexpr.
inline Handle const kInvalidHandle = reinterpret_cast<Handle>(static_cast<intptr_t>(-1));

constexpr Dword kGenericRead = 0x80000000u;
constexpr Dword kGenericWrite = 0x40000000u;
constexpr Dword kShareRead = 0x1, kShareWrite = 0x2, kShareDelete = 0x4;
constexpr Dword kCreateNew = 1, kOpenExisting = 3, kOpenAlways = 4;
constexpr Dword kMoveReplaceExisting = 0x1, kMoveWriteThrough = 0x8;
constexpr Dword kErrorFileNotFound = 2, kErrorPathNotFound = 3, kErrorAccessDenied = 5, kErrorFileExists = 80;
constexpr Dword kErrorSharingViolation = 32, kErrorLockViolation = 33, kErrorAlreadyExists = 183;
constexpr Dword kErrorFilenameExceedsRange = 206;
constexpr Dword kErrorHandleEof = 38, kErrorBrokenPipe = 109, kErrorDiskFull = 112;
constexpr Dword kAttributeReadOnly = 0x1, kAttributeHidden = 0x2, kAttributeSystem = 0x4, kAttributeArchive = 0x20;
constexpr Dword kAttributeDirectory = 0x10, kAttributeNormal = 0x80, kAttributeTemporary = 0x100;
constexpr Dword kAttributeNotContentIndexed = 0x2000;
constexpr Dword kFlagDeleteOnClose = 0x04000000;
constexpr Dword kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr Dword kFileTypeDisk = 1, kFileTypeChar = 2, kFileTypePipe = 3;
constexpr Dword kFromStart = 0;
constexpr Dword kLockExclusive = 0x2;
constexpr Dword kFormatIgnoreInserts = 0x200, kFormatFromSystem = 0x1000;
// The negative numbers wrap to unsigned: -10 becomes 0xFFFFFFF6.
constexpr Dword kStandardInput = static_cast<Dword>(-10);
constexpr Dword kStandardOutput = static_cast<Dword>(-11), kStandardError = static_cast<Dword>(-12);
constexpr Dword kCtrlCEvent = 0, kCtrlBreakEvent = 1;
constexpr unsigned kFailCriticalErrors = 0x0001, kNoOpenFileErrorBox = 0x8000;

// SYSTEMTIME: filled whole by GetLocalTime, so left uninitialised.
struct SystemTime {
  uint16_t year;
  uint16_t month;
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};
// GetLocalTime writes all 16 bytes through the caller's pointer, so a shorter struct would be
// overrun.
static_assert(sizeof(SystemTime) == 16, "SYSTEMTIME is eight 16-bit words");

// OVERLAPPED: for a handle opened without overlapped I/O, the place in the
// file where a read starts or a lock begins.
struct Overlapped {
  uintptr_t internal = 0;
  uintptr_t internalHigh = 0;
  // The low and high halves of one 64-bit offset: 5 GiB is offsetHigh 1 and offset 0x40000000.
  Dword offset = 0;
  Dword offsetHigh = 0;
  Handle event = nullptr;
};
// 8 + 8 + 4 + 4 + 8 bytes with the 8-byte pointers of x64; a 32-bit build stops here.
static_assert(sizeof(Overlapped) == 32, "OVERLAPPED is two pointers, two words and a handle");

// FILETIME: 100-nanosecond intervals since 1601, in two words.
struct FileTime {
  Dword low = 0;
  Dword high = 0;
};

// WIN32_FIND_DATAW: filled whole by FindFirstFileW and FindNextFileW.
struct FindDataW {
  Dword attributes;
  FileTime created;
  FileTime accessed;
  FileTime written;
  Dword sizeHigh;
  Dword sizeLow;
  Dword reserved0;
  Dword reserved1;
  char16_t name[260];
  char16_t shortName[14];
};
static_assert(sizeof(FindDataW) == 592, "WIN32_FIND_DATAW is 592 bytes");

using ControlHandler = Bool (*)(Dword controlType);

// The declarations keep their parameters a line each where they fit.
// clang-format off
extern "C" {
__declspec(dllimport) Handle CreateFileA(const char* name, Dword access, Dword share, void* security,
                                         Dword disposition, Dword attributes, Handle templateFile);
__declspec(dllimport) Handle CreateFileW(const char16_t* name, Dword access, Dword share, void* security,
                                         Dword disposition, Dword attributes, Handle templateFile);
__declspec(dllimport) Bool ReadFile(Handle file, void* buffer, Dword countBytes, Dword* readBytes, void* overlapped);
__declspec(dllimport) Bool WriteFile(Handle file, const void* bytes, Dword countBytes, Dword* writtenBytes,
                                     void* overlapped);
__declspec(dllimport) Bool SetFilePointerEx(Handle file, int64_t distance, int64_t* newPosition, Dword method);
__declspec(dllimport) Bool GetFileSizeEx(Handle file, int64_t* size);
__declspec(dllimport) Dword GetFileType(Handle file);
__declspec(dllimport) Dword GetFileAttributesA(const char* name);
__declspec(dllimport) Dword GetFileAttributesW(const char16_t* name);
__declspec(dllimport) Bool SetEndOfFile(Handle file);
__declspec(dllimport) Bool FlushFileBuffers(Handle file);
__declspec(dllimport) Bool LockFileEx(Handle file, Dword flags, Dword reserved, Dword countLow, Dword countHigh,
                                      Overlapped* overlapped);
__declspec(dllimport) Bool UnlockFileEx(Handle file, Dword reserved, Dword countLow, Dword countHigh,
                                        Overlapped* overlapped);
__declspec(dllimport) Bool CloseHandle(Handle object);
__declspec(dllimport) Bool SetFileAttributesW(const char16_t* name, Dword attributes);
__declspec(dllimport) Handle FindFirstFileW(const char16_t* pattern, FindDataW* found);
__declspec(dllimport) Bool FindNextFileW(Handle search, FindDataW* found);
__declspec(dllimport) Bool FindClose(Handle search);
__declspec(dllimport) void GetSystemTimeAsFileTime(FileTime* now);
__declspec(dllimport) Bool QueryPerformanceCounter(int64_t* count);
__declspec(dllimport) void Sleep(Dword milliseconds);
__declspec(dllimport) Bool MoveFileExW(const char16_t* from, const char16_t* to, Dword flags);
__declspec(dllimport) Bool DeleteFileW(const char16_t* name);
__declspec(dllimport) Dword GetTempPathW(Dword lengthChars, char16_t* path);
__declspec(dllimport) Dword GetLastError();
__declspec(dllimport) void SetLastError(Dword code);
__declspec(dllimport) Dword FormatMessageA(Dword flags, const void* source, Dword messageId, Dword languageId,
                                           char* buffer, Dword sizeChars, void* arguments);
__declspec(dllimport) Dword FormatMessageW(Dword flags, const void* source, Dword messageId, Dword languageId,
                                           char16_t* buffer, Dword sizeChars, void* arguments);
__declspec(dllimport) Bool GetConsoleMode(Handle console, Dword* mode);
__declspec(dllimport) Bool WriteConsoleW(Handle console, const char16_t* text, Dword countChars, Dword* writtenChars,
                                         void* reserved);
__declspec(dllimport) Dword GetCurrentProcessId();
__declspec(dllimport) void GetLocalTime(SystemTime* time);
__declspec(dllimport) char* GetEnvironmentStringsA();
__declspec(dllimport) char* GetCommandLineA();
__declspec(dllimport) Handle GetStdHandle(Dword which);
__declspec(dllimport) Bool SetConsoleCtrlHandler(ControlHandler handler, Bool add);
__declspec(dllimport) unsigned SetErrorMode(unsigned mode);
[[noreturn]] __declspec(dllimport) void ExitProcess(unsigned exitCode);
}
// clang-format on

}  // namespace win32
