// Reading and appending to message files and text files as bytes.
#pragma once

#include <stdint.h>

#include <string>

namespace message_tool {

constexpr size_t kRecordBytes = 80;

// A message file, read a block at a time so that a file of any size is only
// ever partly in memory. Opening or reading fails with the system's message.
class MessageFile {
 public:
  explicit MessageFile(const std::string& name);
  ~MessageFile();
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  uint64_t length() const { return length_; }
  // Records, a short last one included.
  uint64_t records() const { return (length_ + kRecordBytes - 1) / kRecordBytes; }
  // The next record in order (the last may be short); false at the end.
  bool NextRecord(std::string& record);
  // Record `number`, counted from 1; empty when the file has no such record.
  std::string RecordAt(uint64_t number);

 private:
  std::string name_;
  int file_ = -1;
  uint64_t length_ = 0;
  std::string block_;
  size_t blockAt_ = 0;
  bool ended_ = false;
};

// The whole of a file, or of standard input for "-"; a file that cannot be
// read fails with the system's message.
std::string ReadWholeFile(const std::string& name);

// Writes all of `bytes` to standard output, or fails.
void WriteStandardOutput(const std::string& bytes);

// Appends `bytes` to the end of an existing file in one write. A write that
// fails part way is undone (the file is cut back to its old length).
// `expectedLength` is the length the caller saw; a file that changed since
// then is refused.
void AppendToFile(const std::string& name, uint64_t expectedLength, const std::string& bytes);

}  // namespace message_tool
