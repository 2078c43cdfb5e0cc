// Where make puts its records as it makes them, so that memory holds one block
// of them at most, whatever the input. With -o OUT, where OUT is replaced under
// a temporary name, they go straight into its new file, which a failure
// discards (OUT stays as it was). Otherwise (standard output, or an OUT that is
// written where it stands: rewritten in place, a device, a FIFO) they go into a
// temporary file of the tool's own (spool_file.h), which is copied out only
// once the input is read and all went well. Either way nothing reaches
// standard output or OUT before Finish.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "message_tool/output_file.h"
#include "message_tool/spool_file.h"

namespace message_tool {

class RecordOutput {
 public:
  // `output` is OUT, or "" for standard output. A file that cannot be begun
  // fails with the system's message for it.
  explicit RecordOutput(const std::string& output);

  void Put(std::string_view record);
  // All went well: the records go out, and OUT is put in place.
  void Finish();

 private:
  void Flush();

  std::string output_;
  std::unique_ptr<OutputFile> file_;  // OUT's new file, when the records go straight into it
  std::unique_ptr<SpoolFile> spool_;  // otherwise
  std::string block_;
};

}  // namespace message_tool
