// A file that a command writes, replaced whole, the same on every build.
#include "message_tool/output_file.h"

#include "message_tool/tool_error.h"

namespace message_tool {

OutputFile::OutputFile(const std::string& name, Ways ways)
    : name_(name), file_(std::make_unique<platform::FileReplacement>()) {
  const platform::SystemOutcome begun = file_->Begin(name_.c_str(), ways);
  if (!begun.done() && begun.answer != platform::Answer::WhereItStands) Fail(begun.code);
}

OutputFile::~OutputFile() {
  if (file_->active()) file_->Discard();
}

void OutputFile::Write(const char* bytes, size_t count) {
  platform::SystemCode failure{};
  // The file is discarded as the failure leaves the command.
  if (!WriteToFile(file_->handle(), bytes, count, failure)) Fail(failure);
}

void OutputFile::Keep() {
  const platform::SystemOutcome kept = file_->Keep();
  if (!kept.done()) Fail(kept.code);
}

void OutputFile::Fail(platform::SystemCode code) { throw ToolError(name_ + ": " + SystemCodeMessage(code)); }

}  // namespace message_tool
