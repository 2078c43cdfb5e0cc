// The library routines that compiled code may call in a program without a
// library: the four memory primitives, which the compiler emits for copies and
// clears. Included once, by the runtime of each such build, after it defines
// HELLO_STRING_PREFIX: what the string instructions need in that build
// ("addr32 " in real mode, so that they use 32-bit ESI, EDI and ECX; nothing
// on x86-64). The copies use the string instructions, so the compiler cannot
// turn them back into calls of themselves.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifndef HELLO_STRING_PREFIX
#error "HELLO_STRING_PREFIX must be defined before the memory primitives are included"
#endif

extern "C" {
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* first, const void* second, size_t count);

void* memcpy(void* destination, const void* source, size_t count) {
  void* to = destination;
  asm volatile(HELLO_STRING_PREFIX "rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  if (destination <= source || count == 0) return memcpy(destination, source, count);
  // Overlapping from above: copy from the last byte down.
  void* to = static_cast<uint8_t*>(destination) + count - 1;
  const void* from = static_cast<const uint8_t*>(source) + count - 1;
  asm volatile("std\n\t" HELLO_STRING_PREFIX "rep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* to = destination;
  asm volatile(HELLO_STRING_PREFIX "rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return destination;
}

int memcmp(const void* first, const void* second, size_t count) {
  const uint8_t* a = static_cast<const uint8_t*>(first);
  const uint8_t* b = static_cast<const uint8_t*>(second);
  for (size_t index = 0; index < count; ++index) {
    if (a[index] != b[index]) return a[index] < b[index] ? -1 : 1;
  }
  return 0;
}
}
