// Whether this build of the core is made for speed (the host builds) or for
// size (the DOS and Windows programs, compiled with -Oz). Code that is faster
// but longer is kept to the builds made for speed.
#pragma once

#if defined(__OPTIMIZE_SIZE__)
constexpr bool kBuiltForSpeed = false;
#else
constexpr bool kBuiltForSpeed = true;
#endif
