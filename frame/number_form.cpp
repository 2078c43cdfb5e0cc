// Number form of the error number and the place in the fatal-error message.
#include "frame/number_form.h"

uint16_t FormatNumber(uint32_t value, char out[kNumberFormBytes]) {
  char digits[10];
  uint16_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  uint16_t length = 0;
  out[length++] = ' ';
  while (count > 0) out[length++] = digits[--count];
  out[length++] = ' ';
  return length;
}
