// What `hello-message pick` shows, read back for the tests that hold it against
// the note of the program, and the message file they pick from.
#pragma once

#include <stddef.h>

#include <string>

#include "tests/support/program_run.h"

namespace message_tool_test {

// Seven records and a short eighth, all told apart by their first words.
inline std::string SevenAndAHalf() {
  std::string contents;
  for (int index = 1; index <= 7; ++index) contents += e2e::Record("Message number " + std::to_string(index) + ".");
  return contents + "Short eighth";
}

struct PickLines {
  std::string heading;  // "HH:MM:SS.hh, tick count T: record K of N"
  std::string greeting;
  std::string listing;
  size_t record = 0;
};

inline PickLines ParsePick(const std::string& out) {
  PickLines lines;
  const size_t first = out.find('\n');
  const size_t second = first == std::string::npos ? first : out.find('\n', first + 1);
  lines.heading = out.substr(0, first);
  if (first != std::string::npos) lines.greeting = out.substr(first + 1, second - first - 1);
  if (second != std::string::npos) lines.listing = out.substr(second + 1);
  const size_t at = lines.heading.find(": record ");
  if (at != std::string::npos) lines.record = std::stoul(lines.heading.substr(at + 9));
  return lines;
}

}  // namespace message_tool_test
