// A Linux system call made with the processor's own instruction, on x86-64:
// the few calls made this way (the signal mask, the break keys' actions, a
// name's open and the directory listing) then bind no C library function at
// all, and answer minus the errno without the C library's errno. A test that
// fails them reaches them through a filter of the process's system calls, not
// through the C library. Elsewhere they go through the C library.
#pragma once

#if defined(__x86_64__)
namespace platform {
// The kernel's calling convention: the call's number in rax, its arguments in
// rdi, rsi, rdx and r10; the instruction itself overwrites rcx and r11. The
// answer is the call's result, or minus the error number.
inline long KernelCall(long number, long first, long second, long third, long fourth) {
  register long fourthArgument asm("r10") = fourth;
  long result = number;
  asm volatile("syscall"
               : "+a"(result)
               : "D"(first), "S"(second), "d"(third), "r"(fourthArgument)
               : "rcx", "r11", "memory");
  return result;
}
}  // namespace platform
#endif
