// Taking over and putting back the interrupt vectors that the program handles.
#pragma once

// Turns DOS break checking off (DOS 2.0 and later), saves 0, 2, 4, 9 and 24h and
// installs the program's handlers (interrupts off, each vector whole); saves the
// timer vector through DOS.
void TakeOverVectors();
// Puts back every vector taken over, then break checking as it was found; safe
// to call when none was taken.
void PutBackVectors();
// Sets the timer vector back to the one found at start-up (DOS 25h).
void PutBackTimerVector();
