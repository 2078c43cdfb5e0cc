// Start-up and the beginning of the run.
//
// StartUp profiles the machine, takes over interrupts 0, 2, 4, 9 and 24h (and
// saves the timer vector), makes the two start-up checks, lays out string memory,
// saves and normalises the display state, hides the cursor, loads the palette and
// sets the timer and speaker. It returns only when every check passed; a failed
// check writes its message, puts the vectors back and ends the process with exit
// code 1. BeginRun puts the run state into its initial form.
#pragma once

#include <stdint.h>

constexpr uint16_t kRequiredParagraphs = 2317;  // 37,072 bytes from the start of the PSP

void StartUp();
void BeginRun();

// Exit code after a failed start-up check.
constexpr uint8_t kStartUpFailureExitCode = 1;
