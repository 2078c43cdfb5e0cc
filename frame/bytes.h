// The memory primitives of the core: the compiler's own, so that the core needs
// no C library header. Where the compiler does not expand them in place it calls
// memcpy, memmove, memset and memcmp, which every build provides.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline void CopyBytes(void* to, const void* from, size_t count) { __builtin_memcpy(to, from, count); }
inline void FillBytes(void* to, int value, size_t count) { __builtin_memset(to, value, count); }
inline int CompareBytes(const void* a, const void* b, size_t count) { return __builtin_memcmp(a, b, count); }

// The case bits of the ASCII letters from `first` to `last` (both 'a' to 'z',
// or both 'A' to 'Z') among the eight bytes of `word`: 0x20 in each byte whose
// low seven bits are such a letter and whose top bit is clear, 0 elsewhere.
// Added to a word's upper-case letters, or taken from its lower-case ones, they
// change the case of eight bytes in one step.
constexpr uint64_t LetterCaseBits(uint64_t word, uint8_t first, uint8_t last) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t fromFirst = low + (0x80 - first) * kOnes;    // top bit set where the low bits are `first` or above
  const uint64_t pastLast = low + (0x80 - last - 1) * kOnes;  // top bit set where they are above `last`
  return (fromFirst & ~pastLast & ~word & (0x80 * kOnes)) >> 2;
}
