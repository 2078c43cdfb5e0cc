// The subcommands of hello-message. Each takes its arguments without options
// (the options come parsed), writes its result to standard output (or the
// file it is given) and answers the exit status; a failure throws ToolError
// (UsageError for an argument it does not understand) before anything is
// written.
#pragma once

#include <string>
#include <vector>

#include "message_tool/listing.h"
#include "message_tool/records.h"

namespace message_tool {

struct CommandOptions {
  RecordOptions records;
  ShowAs show = ShowAs::Text;  // list, pick: --ascii, --cp437
  bool all = false;            // odds --all, check --all
  bool fortune = false;        // make --fortune: sayings separated by "%" lines
  std::string output;          // make -o FILE (empty: standard output)
  std::string ticks;           // pick --ticks N (empty when not given)
};

int MakeCommand(const std::vector<std::string>& files, const CommandOptions& options);
int ListCommand(const std::string& file, const CommandOptions& options);
int AddCommand(const std::string& file, const std::vector<std::string>& texts, const CommandOptions& options);
int CheckCommand(const std::string& file, const CommandOptions& options);
int PickCommand(const std::string& file, const std::string& time, const CommandOptions& options);
int OddsCommand(const std::string& file, const CommandOptions& options);

}  // namespace message_tool
