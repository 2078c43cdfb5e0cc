// The library routines that compiled code may call in a program without a
// library: the four memory primitives.
#define HELLO_STRING_PREFIX ""
#include "platform/common/memory_primitives.h"
