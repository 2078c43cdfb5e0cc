// The host program's entry: nothing but the hand-over to the program's own entry.
#include "greeting/main_sequence.h"

int main() { ProgramEntry(); }
