// Whether this build of the core is made for speed (the host builds) or for
// size (the DOS and Windows programs, compiled with -Oz). Code that is faster
// but longer is kept to the builds made for speed.
#pragma once

#if defined(__OPTIMIZE_SIZE__)
constexpr bool kBuiltForSpeed = false;
#else
constexpr bool kBuiltForSpeed = true;
#endif

// A build made for speed on a machine with 128-bit integers (a 64-bit one)
// forms the numeric unit's wide products and quotients with them.
#if defined(__SIZEOF_INT128__) && !defined(__OPTIMIZE_SIZE__)
#define HELLO_WIDE_ARITHMETIC 1
#else
#define HELLO_WIDE_ARITHMETIC 0
#endif
