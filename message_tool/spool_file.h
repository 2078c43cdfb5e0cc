// A temporary file of the tool's own, for bytes that may go out only once all
// of them are known to be good: make's records on their way to standard
// output, or to a file that is written where it stands. It lies in the
// system's folder of temporary files (TMPDIR, or /tmp; on Windows the folder
// that GetTempPathW names) and is gone on every way out of the tool, a signal
// or a kill included: on POSIX it has no name from the moment it is made, and
// on Windows the system deletes it when its handle is closed, which the end of
// the process does too. Each build has its own (spool_file_posix.cpp,
// spool_file_windows.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace message_tool {

class SpoolFile {
 public:
  // Makes the file; fails with the system's message, naming the folder.
  SpoolFile();
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  // Adds all of `count` bytes at its end, or fails.
  void Write(const char* bytes, size_t count);
  // Reads it from its start again: Read then gives its bytes in order, up to
  // `count` at a time, and 0 at its end.
  void Rewind();
  size_t Read(char* into, size_t count);

 private:
  std::string name_;    // as shown in messages: "a temporary file in FOLDER"
  intptr_t file_ = -1;  // a descriptor, or a Win32 handle
};

}  // namespace message_tool
