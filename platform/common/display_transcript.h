// The display of the hosted backends: a text screen of 80 x 25 cells kept in
// memory, and a transcript of what the console writer stored into it, which the
// backend shows on its terminal or console as the process ends. No operating
// system here.
//
// A store on a new screen line starts a new transcript line, so a message comes
// out as "\nError 75  at pgm-ctr: 27 \n": the line end before it, its text, and
// a line end after it so that what follows starts on a line of its own.
#pragma once

#include <stddef.h>

namespace platform {

struct Transcript {
  const char* bytes = nullptr;
  size_t lengthBytes = 0;  // 0 when nothing was stored
};

// The transcript so far with its closing line end, valid until the next store;
// the transcript starts afresh.
Transcript TakeTranscript();

// Whether anything was stored since the transcript was last taken. The program
// stores on the display only to report a failure, so a backend asks this to
// learn that the run has failed (and, for one, keeps the earlier note).
bool TranscriptHoldsText();

}  // namespace platform
