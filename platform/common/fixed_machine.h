// The fixed PC that the hosted backends (host/ and windows/) stand for, and what
// each of them adds to it. No operating system here.
//
// A hosted program runs on no PC hardware: the vector table is kept in memory,
// the ports answer as an idle PC would, palette, timer and speaker requests do
// nothing, and the profile is fixed: DOS 5.0, an 80286 or later with a
// coprocessor, a colour VGA in video mode 3 (80 x 25) with the cursor at the top
// left, 640 KB of memory. The keyboard and critical-error vectors stand for the
// host's break keys and its error prompts: each backend is told when the
// program's handler goes in and when the old vector goes back.
#pragma once

#include "platform/platform.h"

namespace platform {

// Implemented by each hosted backend: `programHandler` is true when the program's
// own handler has just been put into `vector`, false when another one (the old
// vector) has.
void VectorChanged(Vector vector, bool programHandler);

// The break key as the keyboard handler receives it: the Ctrl+Break make code
// with Ctrl held. Safe in a signal handler or on another thread: it only stores
// two bytes and runs the handler, which sets one byte.
void PressCtrlBreak();

}  // namespace platform
