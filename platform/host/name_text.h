// The few operations on zero-ended names that the host's file code needs,
// as loops of its own: each C library function that the program imports costs
// every run's start a look-up of its name, whether the run calls it or not.
// Only POSIX here (no system at all, in fact).
#pragma once

#include <stddef.h>

namespace platform {

// Like strcmp: below, at or above zero as `a` sorts before, with or after `b`,
// byte by byte as unsigned values.
inline int CompareNames(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// Like strnlen: the length of `text`, but at most `limit`.
inline size_t LengthWithin(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

// Like strrchr(text, '/'): the last slash of `text`, or nullptr.
inline char* LastSlash(char* text) {
  char* last = nullptr;
  for (; *text != 0; ++text) {
    if (*text == '/') last = text;
  }
  return last;
}

}  // namespace platform
