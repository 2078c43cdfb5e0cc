// What `check` finds wrong with the records of a message file: a short last
// record, control bytes and zero bytes, one line per problem. (An empty file
// is a problem of its own, found by its length.)
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace message_tool {

std::vector<std::string> RecordProblems(uint64_t number, const std::string& record);

}  // namespace message_tool
