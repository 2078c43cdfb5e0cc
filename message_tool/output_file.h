// A file that a command writes, replaced whole by the rules that both programs
// follow (platform/common/file_replacement.h): written under a temporary name
// and put in place by Keep, or left as it was when the command fails first.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>

#include "platform/common/file_replacement.h"

namespace message_tool {

class OutputFile {
 public:
  using Ways = platform::FileReplacement::Ways;

  // Begins the new file; fails with the system's message for `name`. With
  // Ways::TemporaryOnly a file that would be written where it stands (in
  // place, or a device or a FIFO) is not begun (begun() is false) and is left
  // as it was.
  explicit OutputFile(const std::string& name, Ways ways = Ways::Any);
  // A file not kept (the command failed, or threw) is discarded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const char* bytes, size_t count);
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  bool begun() const { return file_->active(); }
  // Puts the file in place.
  void Keep();

 private:
  [[noreturn]] void Fail(platform::SystemCode code);

  std::string name_;
  std::unique_ptr<platform::FileReplacement> file_;
};

// In the file layer of each build (message_file_posix.cpp, message_file_windows.cpp):
// writes all of `count` bytes to `handle`, false with the system's code in
// `failure` when a write fails; and the system's message for a code.
bool WriteToFile(platform::SystemHandle handle, const char* bytes, size_t count, platform::SystemCode& failure);
std::string SystemCodeMessage(platform::SystemCode code);

}  // namespace message_tool
