// The answers of the hosted programs to the two command lines they read,
// "--help" and "--version" alone (the DOS program reads "/?" alone); every
// other command line is ignored and the program runs as usual. Each backend writes the answer to standard output and
// exits with 0 before the program touches any file.
// No operating system here, and no C library: the Windows build has none.
#pragma once

#include <stddef.h>

// Lines end with HELLO_LINE_END: a line feed unless the backend names its own
// line end before it includes this file.
#ifndef HELLO_LINE_END
#define HELLO_LINE_END "\n"
#endif

#ifndef HELLO_VERSION
#error "HELLO_VERSION must give the project's version"
#endif

namespace platform {

// What the program does, for the help of every build.
#define HELLO_PROGRAM_DESCRIPTION                                                          \
  "Writes hello.bb: a greeting for the time of day, one record of the file" HELLO_LINE_END \
  "message chosen at random, and a line of one blank (it makes an empty" HELLO_LINE_END    \
  "message when there is none). On failure it shows one error message and" HELLO_LINE_END  \
  "exits with the error number. Any other command line is ignored." HELLO_LINE_END

// The help may end with a line that names the manual: HELLO_MANUAL_LINE, which a
// backend that writes the help in one piece names before it includes this file.
#ifndef HELLO_MANUAL_LINE
#define HELLO_MANUAL_LINE ""
#endif

constexpr char kProgramHelp[] =
    "Usage: hello [--help | --version]" HELLO_LINE_END HELLO_PROGRAM_DESCRIPTION HELLO_MANUAL_LINE;

constexpr char kProgramVersion[] =
    "hello " HELLO_VERSION HELLO_LINE_END "Copyright (c) 2026 the hello authors" HELLO_LINE_END
    "MIT License: free to use, change and pass on, with no warranty." HELLO_LINE_END;

// True when the `lengthBytes` bytes at `argument` are `word`.
inline bool IsProgramWord(const char* argument, size_t lengthBytes, const char* word) {
  size_t at = 0;
  while (at < lengthBytes && word[at] == argument[at]) ++at;  // stops at the word's end: no argument holds a zero
  return at == lengthBytes && word[at] == '\0';
}

// The answer to a command line of the one argument `argument` (`lengthBytes`
// bytes, not zero-ended), or nullptr when the program is to run.
inline const char* ProgramAnswer(const char* argument, size_t lengthBytes) {
  if (IsProgramWord(argument, lengthBytes, "--help")) return kProgramHelp;
  if (IsProgramWord(argument, lengthBytes, "--version")) return kProgramVersion;
  return nullptr;
}

}  // namespace platform
