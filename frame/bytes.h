// The memory primitives of the core: the compiler's own, so that the core needs
// no C library header. Where the compiler does not expand them in place it calls
// memcpy, memmove, memset and memcmp, which every build provides.
#pragma once

#include <stddef.h>

inline void CopyBytes(void* to, const void* from, size_t count) { __builtin_memcpy(to, from, count); }
inline void FillBytes(void* to, int value, size_t count) { __builtin_memset(to, value, count); }
inline int CompareBytes(const void* a, const void* b, size_t count) { return __builtin_memcmp(a, b, count); }
