// The tool's temporary file on POSIX: made without a name where the file
// system can (O_TMPFILE), otherwise made under a name of random letters and
// unlinked at once, so that nothing is ever left of it.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "message_tool/spool_file.h"
#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

std::string TemporaryFolder() {
  const char* folder = getenv("TMPDIR");
  return folder != nullptr && folder[0] != 0 ? folder : "/tmp";
}

}  // namespace

SpoolFile::SpoolFile() {
  const std::string folder = TemporaryFolder();
  name_ = "a temporary file in " + folder;
  int file = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file < 0) {
    std::string pattern = folder + "/.hello-message-XXXXXX";
    file = mkostemp(pattern.data(), O_CLOEXEC);
    if (file >= 0) unlink(pattern.c_str());
  }
  if (file < 0) FailWithSystemMessage(name_);
  file_ = file;
}

SpoolFile::~SpoolFile() { close(static_cast<int>(file_)); }

void SpoolFile::Rewind() {
  if (lseek(static_cast<int>(file_), 0, SEEK_SET) != 0) FailWithSystemMessage(name_);
}

size_t SpoolFile::Read(char* into, size_t count) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file_), into, count);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) FailWithSystemMessage(name_);
  }
}

}  // namespace message_tool
