// The host's doubles and floats as the numeric unit's reals, for tests that
// write their cases as decimal numbers: a double goes in through its IEEE 754
// encoding, as the core's own constants do, and a single comes out as the float
// that its bits encode.
#pragma once

#include <bit>
#include <cstdint>

#include "frame/numeric_unit.h"

inline Extended ExtendedFromDouble(double value) { return ExtendedFromDoubleBits(std::bit_cast<uint64_t>(value)); }

inline double SingleToDouble(Single value) { return static_cast<double>(std::bit_cast<float>(value.bits)); }
