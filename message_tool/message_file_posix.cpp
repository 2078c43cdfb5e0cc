// Files as bytes, through POSIX calls, so that every failure has its errno.
// The Windows build has its own file layer (message_file_windows.cpp).
#include "message_tool/message_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "channels/file_service.h"
#include "message_tool/output_file.h"
#include "message_tool/program_open.h"
#include "message_tool/tool_error.h"

namespace message_tool {

void FailWithSystemMessage(const std::string& name) { throw ToolError(name + ": " + strerror(errno)); }

namespace {

// The DOS access code of the program's record channel: reading and writing.
constexpr uint8_t kRecordChannelAccess = 2;

// A write beyond a file-size limit then fails with EFBIG, which is reported,
// instead of ending the process with part of a record written.
void IgnoreFileSizeLimitSignal() { signal(SIGXFSZ, SIG_IGN); }

// Writes everything; false (errno set) when a write fails. A write that
// writes nothing would never end the loop: it counts as a full device.
bool WriteAll(int descriptor, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = ENOSPC;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Closes `descriptor` and fails with the system's message for `name`, keeping
// the errno of the failure that came first.
[[noreturn]] void CloseAndFail(int descriptor, const std::string& name) {
  const int saved = errno;
  close(descriptor);
  errno = saved;
  FailWithSystemMessage(name);
}

}  // namespace

MessageFile::MessageFile(const std::string& name) : name_(ShownName(name)), owned_(name != kStandardInputName) {
  const int file = owned_ ? open(name.c_str(), O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
  if (file < 0) FailWithSystemMessage(name_);
  // A failure here ends the command, and the descriptor goes with the process.
  struct stat status {};
  if (fstat(file, &status) != 0) FailWithSystemMessage(name_);
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    FailWithSystemMessage(name_);
  }
  file_ = file;
  regular_ = S_ISREG(status.st_mode);
  if (regular_) length_ = static_cast<uint64_t>(status.st_size);
}

MessageFile::~MessageFile() {
  if (owned_) close(static_cast<int>(file_));
}

size_t MessageFile::ReadNext(char* into, size_t count) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(file_), into, count);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) FailWithSystemMessage(name_);
  }
}

size_t MessageFile::ReadAt(uint64_t at, char* into, size_t count) {
  for (;;) {
    const ssize_t got = pread(static_cast<int>(file_), into, count, static_cast<off_t>(at));
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) FailWithSystemMessage(name_);
  }
}

void WriteStandardOutput(const std::string& bytes) {
  if (!WriteAll(STDOUT_FILENO, bytes)) FailWithSystemMessage("standard output");
}

bool WriteToFile(platform::SystemHandle handle, const char* bytes, size_t count, platform::SystemCode& failure) {
  IgnoreFileSizeLimitSignal();
  if (WriteAll(static_cast<int>(handle), std::string_view(bytes, count))) return true;
  failure = static_cast<platform::SystemCode>(errno);
  return false;
}

std::string SystemCodeMessage(platform::SystemCode code) {
  // A FIFO refused for having no reader: say so, not "no such device".
  if (code == ENXIO) return "a FIFO that no process reads; nothing written";
  return strerror(static_cast<int>(code));
}

void WriteText(TextStream stream, const std::string& text) {
  const bool output = stream == TextStream::Output;
  if (!WriteAll(output ? STDOUT_FILENO : STDERR_FILENO, text)) {
    FailWithSystemMessage(output ? "standard output" : "standard error");
  }
}

uint16_t ProgramOpenError(const std::string& name) {
  const FileOutcome opened = FileServiceCall(OpenRequest(name.c_str(), kRecordChannelAccess));
  if (opened.errorNumber == 0) FileServiceCall(CloseRequest(static_cast<uint16_t>(opened.value)));
  return opened.errorNumber;
}

void RefuseLinkToADevice(const std::string& name) {
  struct stat link {};
  struct stat target {};
  if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || stat(name.c_str(), &target) != 0) return;
  // A link into /proc leads to a descriptor of the process, whatever it is now.
  char leads[6] = {};
  const bool toDescriptor = readlink(name.c_str(), leads, sizeof leads) == 6 && memcmp(leads, "/proc/", 6) == 0;
  if (!toDescriptor && (S_ISREG(target.st_mode) || S_ISDIR(target.st_mode))) return;
  throw ToolError(name + ": a symbolic link to a device, a FIFO or a descriptor (as /dev/stdout is), which a new " +
                  "file would replace: name the device itself, or leave out -o for standard output; nothing written");
}

void AppendRecords(const std::string& name, const std::string& records) {
  IgnoreFileSizeLimitSignal();
  // Not waiting: a FIFO that no process reads is refused at once; one that is
  // read is then written as it takes the records.
  const int file = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (file < 0 && errno == ENXIO) throw ToolError(name + ": " + SystemCodeMessage(ENXIO));
  if (file < 0) FailWithSystemMessage(name);
  const int flags = fcntl(file, F_GETFL);
  if (flags >= 0) fcntl(file, F_SETFL, flags & ~O_NONBLOCK);
  // The lock is held from the length check to the close, so the records of
  // appends made at the same time never land between each other's checks.
  int locked = 0;
  do {
    locked = flock(file, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) CloseAndFail(file, name);
  struct stat status {};
  // (A folder is refused by the open, which asks to write.)
  if (fstat(file, &status) != 0) CloseAndFail(file, name);
  const off_t end = status.st_size;
  if (S_ISREG(status.st_mode) && end % static_cast<off_t>(kRecordBytes) != 0) {
    close(file);
    throw ToolError(name + ": " + std::to_string(end) + " bytes is no whole number of 80-byte records (" +
                    std::to_string(end % static_cast<off_t>(kRecordBytes)) +
                    " left over): a new record would not start at a record boundary; nothing added");
  }
  if (!WriteAll(file, records)) {
    const int saved = errno;
    // Nothing of a failed append stays: the file is cut back to where it ended.
    if (S_ISREG(status.st_mode) && ftruncate(file, end) != 0) {
      close(file);
      throw ToolError(name + ": " + strerror(saved) + "; the part written could not be taken back");
    }
    errno = saved;
    CloseAndFail(file, name);
  }
  if (close(file) != 0) FailWithSystemMessage(name);
}

}  // namespace message_tool
