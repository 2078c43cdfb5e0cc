// The clock text and the clock number.
//
// The clock text is "hh:mm:ss" from the operating system's time of day. The clock
// number is 100 x hours + minutes, formed as the program forms it: hours from a
// first reading, minutes from a second one, joined as text, read as a number and
// stored as a single.
#pragma once

#include "frame/numeric_unit.h"
#include "frame/text.h"

// The clock text for the moment of the call, in string memory (error 14).
Text ReadClockText();
// Makes its calls at their places (148 to 170) and answers the clock number.
Single ComputeClockNumber();
