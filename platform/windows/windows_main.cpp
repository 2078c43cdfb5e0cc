// The Windows program's entry, named to the linker as the image's entry point:
// nothing but the hand-over to the program's own entry. There is no C runtime
// to start first.
#include "greeting/main_sequence.h"

extern "C" [[noreturn]] void WindowsProgramStart();

extern "C" void WindowsProgramStart() { ProgramEntry(); }
