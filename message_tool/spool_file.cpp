// The tool's temporary file, the same on every build: its writes go through
// the file layer's (output_file.h).
#include "message_tool/spool_file.h"

#include "message_tool/output_file.h"
#include "message_tool/tool_error.h"

namespace message_tool {

void SpoolFile::Write(const char* bytes, size_t count) {
  platform::SystemCode failure{};
  if (!WriteToFile(file_, bytes, count, failure)) throw ToolError(name_ + ": " + SystemCodeMessage(failure));
}

}  // namespace message_tool
