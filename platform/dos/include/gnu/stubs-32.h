/* Empty on purpose: the real-mode build has no C library, and the compiler's
   own headers look for this file when compiling with -m16. */
