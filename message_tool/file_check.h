// What `check` finds wrong with a message file: an empty file, a short last
// record, control bytes and zero bytes, one line per problem.
#pragma once

#include <string>
#include <vector>

namespace message_tool {

std::vector<std::string> FileProblems(const std::string& contents);

}  // namespace message_tool
