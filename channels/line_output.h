// Line output to channels opened for writing, unbuffered.
//
// Each WriteText and each EndLine is exactly one write request with all of its
// bytes in one piece, straight from where they lie; nothing is held back, so
// closing has nothing to flush. Bytes go out untranslated.
#pragma once

#include <stdint.h>

#include "frame/text.h"

void WriteText(int16_t number, const Text& text);
void EndLine(int16_t number);  // the line end 0Dh 0Ah
