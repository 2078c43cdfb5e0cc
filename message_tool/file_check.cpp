// The problems of a message file. Printable text is 20h to 7Eh and the
// characters of code page 437 from 80h to FFh; 01h to 1Fh and 7Fh are control
// bytes, and 00h a zero byte. Each record with such bytes gets one line per kind,
// naming the first one and how many there are.
//
// A byte-order mark is how Notepad begins a text it saves: EF BB BF for UTF-8
// (which `make` drops), FF FE or FE FF for UTF-16.
#include "message_tool/file_check.h"

#include <stdint.h>

#include "message_tool/byte_form.h"
#include "message_tool/message_file.h"

namespace message_tool {
namespace {

struct ByteFinding {
  size_t count = 0;
  size_t firstPosition{};  // from 1 within the record, once one is found
  uint8_t firstByte{};

  void Add(size_t position, uint8_t byte) {
    if (count++ == 0) firstPosition = position, firstByte = byte;
  }
};

std::string Plural(size_t count, const std::string& what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// Constant texts, so that no string is made and destroyed with the program.
constexpr const char* kUtf16Marks[] = {"\xFF\xFE", "\xFE\xFF"};

}  // namespace

std::vector<std::string> RecordProblems(uint64_t number, const std::string& record) {
  std::vector<std::string> problems;
  const std::string name = "record " + std::to_string(number);
  if (record.size() < kRecordBytes) {
    problems.push_back(name + " is short: " + std::to_string(record.size()) +
                       " of 80 bytes (the note gets zero bytes after them)");
  }
  if (number == 1 && record.compare(0, sizeof kUtf8Mark - 1, kUtf8Mark) == 0) {
    problems.push_back(name + " begins with a UTF-8 byte-order mark (EFh BBh BFh), which the note shows as text");
  }
  if (record.size() == kRecordBytes && record.find_first_not_of(' ') == std::string::npos) {
    problems.push_back(name + " is blank (the note gets an empty message)");
  }
  ByteFinding control;
  ByteFinding zero;
  for (size_t index = 0; index < record.size(); ++index) {
    const uint8_t byte = static_cast<uint8_t>(record[index]);
    if (byte == 0) zero.Add(index + 1, byte);
    if ((byte > 0 && byte < 0x20) || byte == 0x7F) control.Add(index + 1, byte);
  }
  if (control.count > 0) {
    problems.push_back(name + ": " + Plural(control.count, "control byte") + ", the first " +
                       HexByte(control.firstByte) + " at byte " + std::to_string(control.firstPosition));
  }
  if (zero.count > 0) {
    problems.push_back(name + ": " + Plural(zero.count, "zero byte") + ", the first at byte " +
                       std::to_string(zero.firstPosition));
  }
  return problems;
}

void TextSigns::Add(const std::string& record) {
  start_.append(record, 0, 2 - start_.size());
  for (const char byte : record) {
    if (byte == '\n') {
      ++lineFeeds_;
      if (last_ == '\r') carriageReturnLineFeed_ = true;
    }
    last_ = byte;
  }
}

std::string TextSigns::LikelyCause(uint64_t lengthBytes) const {
  const std::string remedy = "make it with `hello-message make`";
  for (const char* mark : kUtf16Marks) {
    if (start_ == mark) return "the file is UTF-16 text: save the text as UTF-8 and " + remedy;
  }
  if (lineFeeds_ == 1 && last_ == '\n' && lengthBytes % kRecordBytes == 1) {
    return "the file ends with a line end after its last record: take off its last byte";
  }
  if (lineFeeds_ > 0) {
    return std::string("the file holds line ends") + (carriageReturnLineFeed_ ? " (CR LF)" : "") +
           ": it looks like text; " + remedy;
  }
  if (lengthBytes % kRecordBytes != 0 && lengthBytes % (kRecordBytes + 1) == 0) {
    return "the file looks like records of 81 bytes, where a record holds 80; " + remedy;
  }
  return "";
}

}  // namespace message_tool
