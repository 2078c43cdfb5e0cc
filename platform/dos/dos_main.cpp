// The DOS program's entry: nothing but the hand-over to the program's own entry.
#include "greeting/main_sequence.h"

extern "C" [[noreturn]] void DosProgramStart();

extern "C" void DosProgramStart() { ProgramEntry(); }
