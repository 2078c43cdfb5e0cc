// What a message file's records are, the same on every build; the system's
// reads are in the file layer of each (message_file_posix.cpp,
// message_file_windows.cpp).
#include "message_tool/message_file.h"

#include <algorithm>

#include "message_tool/tool_error.h"

namespace message_tool {

// Builds records of 80 bytes on ReadNext and ReadAt, either of which may give fewer bytes than
// asked. NextRecord goes through the file in order and keeps its block, its place in it and the
// end between calls; RecordAt reads by position and leaves that block alone.
std::string ShownName(const std::string& name) { return name == kStandardInputName ? "standard input" : name; }

void ShowMessage(const std::string& text) {
  try {
    WriteText(TextStream::Error, "hello-message: " + text + "\n");
  } catch (const ToolError&) {
  }
}

void MessageFile::RequireLength(const std::string& command) const {
  if (!regular_) {
    throw ToolError(name_ + ": not a regular file (a pipe or a device): " + command +
                    " needs the file's length beforehand; give a file");
  }
}

bool MessageFile::NextRecord(std::string& record) {
  constexpr size_t kBlockBytes = kRecordBytes * 1024;
  record.clear();
  while (record.size() < kRecordBytes) {
    if (blockAt_ == block_.size()) {
      if (ended_) break;
      block_.resize(kBlockBytes);
      // Cut to what was read, so a short read only brings the next one sooner; an empty block
      // means the end. A text of 100 bytes gives records of 80 and 20, then false.
      block_.resize(ReadNext(block_.data(), kBlockBytes));
      blockAt_ = 0;
      ended_ = block_.empty();
    }
    const size_t take = std::min(kRecordBytes - record.size(), block_.size() - blockAt_);
    record.append(block_, blockAt_, take);
    blockAt_ += take;
  }
  return !record.empty();
}

std::string MessageFile::RecordAt(uint64_t number) {
  std::string record(kRecordBytes, char{});
  size_t done = 0;
  while (done < kRecordBytes) {
    // Record 3 starts at byte 160. Number 0 would wrap round to a huge offset, hence numbers from
    // 1.
    const size_t got = ReadAt((number - 1) * kRecordBytes + done, record.data() + done, kRecordBytes - done);
    if (got == 0) break;
    done += got;
  }
  record.resize(done);
  return record;
}

}  // namespace message_tool
