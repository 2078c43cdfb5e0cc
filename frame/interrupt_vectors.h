// Taking over and putting back the interrupt vectors that the program handles.
#pragma once

// Saves 0, 2, 4, 9 and 24h and installs the program's handlers (interrupts off,
// each vector whole); saves the timer vector through DOS.
void TakeOverVectors();
// Puts back every vector taken over; safe to call when none was taken.
void PutBackVectors();
// Sets the timer vector back to the one found at start-up (DOS 25h).
void PutBackTimerVector();
