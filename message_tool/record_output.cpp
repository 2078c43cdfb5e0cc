// Records written as they come, a block at a time.
#include "message_tool/record_output.h"

#include "message_tool/message_file.h"

namespace message_tool {
namespace {

// A block holds whole records, so that a Windows console, which is given text
// a block at a time, never sees a character cut in two.
constexpr size_t kBlockBytes = kRecordBytes * 1024;

}  // namespace

RecordOutput::RecordOutput(const std::string& output) : output_(output) {
  if (!output_.empty()) {
    RefuseLinkToADevice(output_);
    file_ = std::make_unique<OutputFile>(output_, OutputFile::Ways::TemporaryOnly);
    if (!file_->begun()) file_.reset();
  }
  if (!file_) spool_ = std::make_unique<SpoolFile>();
  block_.reserve(kBlockBytes);
}

void RecordOutput::Put(std::string_view record) {
  block_.append(record);
  if (block_.size() >= kBlockBytes) Flush();
}

void RecordOutput::Flush() {
  if (file_) {
    file_->Write(block_);
  } else {
    spool_->Write(block_.data(), block_.size());
  }
  block_.clear();
}

void RecordOutput::Finish() {
  Flush();
  if (file_) {
    file_->Keep();
    return;
  }
  spool_->Rewind();
  std::unique_ptr<OutputFile> out = output_.empty() ? nullptr : std::make_unique<OutputFile>(output_);
  for (;;) {
    block_.resize(kBlockBytes);
    block_.resize(spool_->Read(block_.data(), kBlockBytes));
    if (block_.empty()) break;
    if (out) {
      out->Write(block_);
    } else {
      WriteStandardOutput(block_);
    }
  }
  if (out) out->Keep();
}

}  // namespace message_tool
