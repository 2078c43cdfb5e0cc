// The Windows program's entry, named to the linker as the image's entry point.
// There is no C runtime to start first and none to split the command line:
// the entry reads it whole, answers "--help" or "--version" alone on standard
// output (lines ended by CR LF, as the console expects) without touching any file, and otherwise hands
// over to the program's own entry.
#define HELLO_LINE_END "\r\n"
#define HELLO_MANUAL_LINE "Manual: README.txt beside hello.exe" HELLO_LINE_END

#include "greeting/main_sequence.h"
#include "platform/common/program_help.h"
#include "platform/windows/whole_write.h"
#include "platform/windows/win32.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Past the blanks at `text`.
[[gnu::noinline]] const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// Past the word at `text`: to its first blank or its end.
[[gnu::noinline]] const char* SkipWord(const char* text) {
  while (*text != '\0' && !IsBlank(*text)) ++text;
  return text;
}

// The argument after the program's name (of no bytes when there is none), or
// nullptr when there is more than one. The name is quoted or runs to the first
// blank.
const char* OnlyArgument(const char* line, size_t& lengthBytes) {
  if (*line == '"') {
    for (++line; *line != '\0' && *line != '"'; ++line) {
    }
    if (*line == '"') ++line;
  } else {
    line = SkipWord(line);
  }
  const char* const argument = SkipBlanks(line);
  line = SkipWord(argument);
  lengthBytes = static_cast<size_t>(line - argument);
  return *SkipBlanks(line) == '\0' ? argument : nullptr;
}

}  // namespace

extern "C" [[noreturn]] void WindowsProgramStart();

extern "C" void WindowsProgramStart() {
  size_t lengthBytes = 0;
  if (const char* argument = OnlyArgument(win32::GetCommandLineA(), lengthBytes)) {
    if (const char* answer = platform::ProgramAnswer(argument, lengthBytes)) {
      size_t answerBytes = 0;
      while (answer[answerBytes] != '\0') ++answerBytes;
      win32::ExitProcess(platform::WriteWhole(win32::GetStdHandle(win32::kStandardOutput), answer, answerBytes) ? 0
                                                                                                                : 1);
    }
  }
  ProgramEntry();
}
