// Files as bytes, through POSIX calls, so that every failure has its errno.
#include "message_tool/message_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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

MessageFile::MessageFile(const std::string& name) : name_(name) {
  file_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_ < 0) FailWithSystemMessage(name);
  struct stat status {};
  if (fstat(file_, &status) != 0) {
    const int saved = errno;
    close(file_);
    errno = saved;
    FailWithSystemMessage(name);
  }
  if (S_ISDIR(status.st_mode)) {
    close(file_);
    errno = EISDIR;
    FailWithSystemMessage(name);
  }
  length_ = static_cast<uint64_t>(status.st_size);
}

MessageFile::~MessageFile() { close(file_); }

bool MessageFile::NextRecord(std::string& record) {
  constexpr size_t kBlockBytes = kRecordBytes * 1024;
  record.clear();
  while (record.size() < kRecordBytes) {
    if (blockAt_ == block_.size()) {
      if (ended_) break;
      block_.resize(kBlockBytes);
      ssize_t got = 0;
      do {
        got = read(file_, block_.data(), kBlockBytes);
      } while (got < 0 && errno == EINTR);
      if (got < 0) FailWithSystemMessage(name_);
      block_.resize(static_cast<size_t>(got));
      blockAt_ = 0;
      ended_ = got == 0;
      continue;
    }
    const size_t take = std::min(kRecordBytes - record.size(), block_.size() - blockAt_);
    record.append(block_, blockAt_, take);
    blockAt_ += take;
  }
  return !record.empty();
}

std::string MessageFile::RecordAt(uint64_t number) {
  std::string record(kRecordBytes, '\0');
  if (number == 0 || number > records()) return {};
  size_t done = 0;
  while (done < kRecordBytes) {
    const off_t at = static_cast<off_t>((number - 1) * kRecordBytes + done);
    const ssize_t got = pread(file_, record.data() + done, kRecordBytes - done, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithSystemMessage(name_);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  record.resize(done);
  return record;
}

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

void AppendToFile(const std::string& name, uint64_t expectedLength, const std::string& bytes) {
  const int file = open(name.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) FailWithSystemMessage(name);
  const off_t end = lseek(file, 0, SEEK_END);
  if (end < 0) {
    const int saved = errno;
    close(file);
    errno = saved;
    FailWithSystemMessage(name);
  }
  if (static_cast<uint64_t>(end) != expectedLength) {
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
