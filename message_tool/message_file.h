// Reading and appending to message files and text files as bytes.
#pragma once

#include <string>

namespace message_tool {

constexpr size_t kRecordBytes = 80;

// The whole of a file, or of standard input for "-"; a file that cannot be
// read fails with the system's message.
std::string ReadWholeFile(const std::string& name);

// Writes all of `bytes` to standard output, or fails.
void WriteStandardOutput(const std::string& bytes);

// Appends `bytes` to the end of an existing file in one write. A write that
// fails part way is undone (the file is cut back to its old length).
// `expectedLength` is the length the caller saw; a file that changed since
// then is refused.
void AppendToFile(const std::string& name, size_t expectedLength, const std::string& bytes);

}  // namespace message_tool
