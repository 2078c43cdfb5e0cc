// file_holder.exe NAME SHARING: another program that holds a file open, as an
// editor, a pager, a virus scanner or the search indexer does. It opens NAME
// for reading, sharing it with others for what SHARING names (`r` reading, `w`
// writing, `d` deleting and renaming, in any order), says "holding" on
// standard output once the file is open and keeps it open until its standard
// input ends; then it closes the file and ends with exit code 0. A file it
// cannot open ends it at once with exit code 1 and "not opened" and the Win32
// code on standard output. Only KERNEL32 here.
#include "platform/windows/win32.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next word of a command line, from `at`: quoted words keep their blanks.
// Ends the word with a zero byte in place; nullptr when there is none.
char* NextWord(char*& at) {
  while (IsBlank(*at)) ++at;
  if (*at == 0) return nullptr;
  const bool quoted = *at == '"';
  if (quoted) ++at;
  char* const start = at;
  while (*at != 0 && (quoted ? *at != '"' : !IsBlank(*at))) ++at;
  if (*at != 0) *at++ = 0;
  return start;
}

void Say(const char* text) {
  win32::Dword length = 0;
  while (text[length] != 0) ++length;
  win32::Dword written = 0;
  win32::WriteFile(win32::GetStdHandle(win32::kStandardOutput), text, length, &written, nullptr);
}

void SayNumber(win32::Dword number) {
  char digits[12];
  int at = sizeof digits - 1;
  digits[at] = 0;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  Say(digits + at);
}

win32::Dword Sharing(const char* letters) {
  win32::Dword share = 0;
  for (; *letters != 0; ++letters) {
    if (*letters == 'r') share |= win32::kShareRead;
    if (*letters == 'w') share |= win32::kShareWrite;
    if (*letters == 'd') share |= win32::kShareDelete;
  }
  return share;
}

}  // namespace

extern "C" [[noreturn]] void FileHolderStart();

extern "C" void FileHolderStart() {
  char* line = win32::GetCommandLineA();
  NextWord(line);  // the program's own name
  const char* const name = NextWord(line);
  const char* const sharing = NextWord(line);
  if (name == nullptr || sharing == nullptr) {
    Say("usage: file_holder NAME SHARING\n");
    win32::ExitProcess(2);
  }
  const win32::Handle file = win32::CreateFileA(name, win32::kGenericRead, Sharing(sharing), nullptr,
                                                win32::kOpenExisting, win32::kAttributeNormal, nullptr);
  if (file == win32::kInvalidHandle) {
    Say("not opened ");
    SayNumber(win32::GetLastError());
    Say("\n");
    win32::ExitProcess(1);
  }
  Say("holding\n");
  const win32::Handle input = win32::GetStdHandle(win32::kStandardInput);
  char byte = 0;
  win32::Dword got = 0;
  while (win32::ReadFile(input, &byte, 1, &got, nullptr) && got != 0) {
  }
  win32::CloseHandle(file);
  win32::ExitProcess(0);
}
