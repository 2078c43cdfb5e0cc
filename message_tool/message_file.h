// Reading and appending to message files and text files as bytes.
#pragma once

#include <stdint.h>

#include <string>

namespace message_tool {

constexpr size_t kRecordBytes = 80;

// The name that stands for standard input wherever a file is read.
constexpr char kStandardInputName[] = "-";

// How a file is named in messages: "standard input" for "-".
std::string ShownName(const std::string& name);

// A message file (or a text), read a block at a time so that a file of any
// size is only ever partly in memory; "-" is standard input. Opening or
// reading fails with the system's message, and so does a folder.
class MessageFile {
 public:
  explicit MessageFile(const std::string& name);
  ~MessageFile();
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  // The length the file system gives; for a pipe or a device, which has none,
  // 0 (such a file can only be read in order).
  uint64_t length() const { return length_; }
  const std::string& name() const { return name_; }
  bool regular() const { return regular_; }
  bool standardInput() const { return !owned_; }
  // Refuses a pipe or a device: `command` needs the length beforehand.
  void RequireLength(const std::string& command) const;
  // Records, a short last one included.
  uint64_t records() const { return (length_ + kRecordBytes - 1) / kRecordBytes; }
  // The next record in order (the last may be short); false at the end.
  bool NextRecord(std::string& record);
  // Record `number`, from 1 to records(); the last may be short.
  std::string RecordAt(uint64_t number);

  // The system's reads, in the file layer of each build: up to `count` bytes
  // at the file's place (the next bytes in order: a text is read so), or at
  // byte `at`; the bytes read, 0 at the end. A read that fails fails with the
  // system's message.
  size_t ReadNext(char* into, size_t count);
  size_t ReadAt(uint64_t at, char* into, size_t count);

 private:
  std::string name_;    // as shown in messages
  intptr_t file_ = -1;  // a descriptor, or a Win32 handle (-1 for none)
  bool owned_{};        // closed at the end (standard input is not)
  uint64_t length_{};
  bool regular_{};
  std::string block_;
  size_t blockAt_ = 0;
  bool ended_ = false;
};

// Writes all of `bytes` to standard output, or fails: records, listings and
// reports, which a file or a pipe gets byte for byte. (A Windows console gets
// them as text, shown from UTF-8.)
void WriteStandardOutput(const std::string& bytes);

// Writes text for people, in lines ended by a line feed, to standard output
// (help) or standard error (messages), or fails. (On Windows its lines end
// with CR LF, and a console shows it from UTF-8.)
enum class TextStream { Output, Error };
void WriteText(TextStream stream, const std::string& text);

// "hello-message: " and `text` as a line on standard error. A message that
// cannot be written is lost: there is nowhere else to say so.
void ShowMessage(const std::string& text);

// Appends `records` to the file `name`, made empty first when it does not
// exist. The file is locked for the append and opened for appending, so
// appends made at the same time all keep their records. A file that holds no
// whole number of records is refused; a write that fails part way is undone
// (the file is cut back to its old length); a failed close is reported.
void AppendRecords(const std::string& name, const std::string& records);

// Refuses an OUT that is a symbolic link to a device, a FIFO, a socket or a
// descriptor of the process (as /dev/stdout is): a file replaced whole would
// take the link's place, so the link would be lost and what it leads to never
// written. Nothing on Windows.
void RefuseLinkToADevice(const std::string& name);

}  // namespace message_tool
