// The speaker gate (port 61h) and timer channel 0 (ports 43h and 40h).
#pragma once

// Speaker off: bits 0 and 1 of port 61h cleared.
void SpeakerOff();
// Timer channel 0 in mode 3 with divisor 65,536: about 18.2 interrupts a second.
void ProgramStandardTimerRate();
