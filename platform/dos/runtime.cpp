// The library routines that compiled code may call in a program without a
// library: the four memory primitives. (The core divides no 64-bit numbers, so
// the compiler's 64-bit division routines are not needed.) ES is DS throughout.
#define HELLO_STRING_PREFIX "addr32 "
#include "platform/common/memory_primitives.h"
