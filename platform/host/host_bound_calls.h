// The C library functions that every run calls, bound when the program is
// loaded instead of at their first call: the dynamic loader's lazy binding
// costs a run more (about 45 instructions a function, on x86-64 with g++) than
// looking the same name up while it relocates the program. They are still the C
// library's functions, found by name, so that a library loaded before it (a
// fixed clock, a fault injected in a test) answers them as before. The functions
// a run may never call (those of a first run or of a failure) keep their lazy
// binding, which costs nothing until they are called. A name's open is not
// among them: on x86-64 the file backend makes that system call itself.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
extern "C" {
ssize_t read(int descriptor, void* buffer, size_t count) __attribute__((noplt));
ssize_t write(int descriptor, const void* bytes, size_t count) __attribute__((noplt));
off_t lseek(int descriptor, off_t offset, int whence) __attribute__((noplt));
int close(int descriptor) __attribute__((noplt));
int rename(const char* from, const char* to) __attribute__((noplt));
int clock_gettime(clockid_t clock, struct timespec* now) __attribute__((noplt));
struct tm* localtime_r(const time_t* seconds, struct tm* fields) __attribute__((noplt));
}
#endif
