// Files as bytes, through POSIX calls, so that every failure has its errno.
#include "message_tool/message_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "message_tool/tool_error.h"

namespace message_tool {

void FailWithSystemMessage(const std::string& name) { throw ToolError(name + ": " + strerror(errno)); }

namespace {

void ReadAll(int descriptor, const std::string& name, std::string& contents) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithSystemMessage(name);
    if (got == 0) return;
    contents.append(buffer, static_cast<size_t>(got));
  }
}

// Writes everything; false (errno set) when a write fails.
bool WriteAll(int descriptor, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

std::string ReadWholeFile(const std::string& name) {
  std::string contents;
  if (name == "-") {
    ReadAll(STDIN_FILENO, "standard input", contents);
    return contents;
  }
  const int file = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) FailWithSystemMessage(name);
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(file);
    errno = EISDIR;
    FailWithSystemMessage(name);
  }
  ReadAll(file, name, contents);
  close(file);
  return contents;
}

void WriteStandardOutput(const std::string& bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes)) FailWithSystemMessage("standard output");
}

void AppendToFile(const std::string& name, size_t expectedLength, const std::string& bytes) {
  const int file = open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) FailWithSystemMessage(name);
  const off_t end = lseek(file, 0, SEEK_END);
  if (end < 0) {
    const int saved = errno;
    close(file);
    errno = saved;
    FailWithSystemMessage(name);
  }
  if (static_cast<size_t>(end) != expectedLength) {
    close(file);
    throw ToolError(name + ": the file changed while it was being read; nothing added");
  }
  if (!WriteAll(file, bytes)) {
    const int saved = errno;
    // Nothing of a failed append stays: the file is cut back to where it ended.
    if (ftruncate(file, end) != 0) {
      close(file);
      throw ToolError(name + ": " + strerror(saved) + "; the part written could not be taken back");
    }
    close(file);
    errno = saved;
    FailWithSystemMessage(name);
  }
  if (close(file) != 0) FailWithSystemMessage(name);
}

}  // namespace message_tool
