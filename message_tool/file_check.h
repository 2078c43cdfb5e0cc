// What `check` finds wrong with the records of a message file: a short last
// record, control bytes and zero bytes, a record of blanks only, a byte-order
// mark at the start, one line per problem. (An empty file is a problem of its
// own, found by its length.) Then the likely cause: UTF-16 text, line ends,
// records of 81 bytes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace message_tool {

std::vector<std::string> RecordProblems(uint64_t number, const std::string& record);

// The signs of a message file made by hand as text, gathered record by record,
// and the likely cause they name when the file has problems.
class TextSigns {
 public:
  void Add(const std::string& record);
  // "" when no cause is plain.
  std::string LikelyCause(uint64_t lengthBytes) const;

 private:
  uint64_t lineFeeds_ = 0;
  bool carriageReturnLineFeed_ = false;
  char last_{};
  std::string start_;  // the first two bytes of the file
};

}  // namespace message_tool
