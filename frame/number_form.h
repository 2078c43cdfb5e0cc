// Number form: a sign character (blank for zero and positive), the decimal digits
// without leading zeros, then one blank. 75 gives " 75 ", 0 gives " 0 ".
#pragma once

#include <stdint.h>

constexpr uint16_t kNumberFormBytes = 13;  // sign, up to ten digits, blank

// Writes the number form of `value` into `out` and answers its length.
uint16_t FormatNumber(uint32_t value, char out[kNumberFormBytes]);
