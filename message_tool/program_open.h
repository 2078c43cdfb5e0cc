// How hello fares with a message file, as far as the file alone decides it:
// hello opens its message file for reading and writing on a record channel,
// and takes the file's length as a 32-bit number. The error number comes
// from the program's own open request and error tables.
#pragma once

#include <stdint.h>

#include <string>

namespace message_tool {

// "" when hello reads a record of the file `name` of `lengthBytes` bytes;
// otherwise why it does not and the message it stops with, as "hello stops
// with "Error 75  at pgm-ctr: 27 " and exit code 75". An empty `name` (a
// pipe, standard input) is judged by its length alone.
std::string ProgramRefusal(const std::string& name, uint64_t lengthBytes);

// The error number of hello's open of `name` for reading and writing (0 when
// the open succeeds), in the file layer of each build.
uint16_t ProgramOpenError(const std::string& name);

}  // namespace message_tool
