// The text operations of the clock number: left part, middle part, joining, and
// the number that a text of decimal digits holds. Results come from string memory.
#pragma once

#include <stdint.h>

#include "frame/numeric_unit.h"
#include "frame/text.h"

// The first `count` characters; error 5 for a negative count.
Text TextLeft(const Text& text, int16_t count);
// At most `count` characters from position `start` (from 1); error 5 for a start
// below 1 or a negative count; the empty text when `start` lies beyond the end.
Text TextMid(const Text& text, int16_t start, int16_t count);
// The first text followed by the second; error 15 at 32,768 characters or more.
Text TextJoin(const Text& first, const Text& second);
// The decimal number at the start of the text: its leading digits, read until the
// first character that is not a digit (no digits give 0).
Extended TextToNumber(const Text& text);

// A new text of string memory holding a copy of `length` bytes (error 14).
Text CopyToStringMemory(const uint8_t* bytes, uint16_t length);
