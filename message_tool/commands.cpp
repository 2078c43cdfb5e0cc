// make, list, add, check, pick and odds.
#include "message_tool/commands.h"

#include <stdio.h>

#include "message_tool/clock_time.h"
#include "message_tool/core_draw.h"
#include "message_tool/file_check.h"
#include "message_tool/listing.h"
#include "message_tool/message_file.h"
#include "message_tool/odds.h"
#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

void ShowWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) fprintf(stderr, "hello-message: %s\n", warning.c_str());
}

uint32_t ParseTicks(const std::string& text) {
  uint64_t value = 0;
  bool good = !text.empty() && text.size() <= 7;
  for (const char c : text) {
    good = good && c >= '0' && c <= '9';
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!good || value >= kTicksPerDay) {
    throw ToolError("tick count '" + text + "': give a whole number from 0 to " + std::to_string(kTicksPerDay - 1));
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

int MakeCommand(const std::vector<std::string>& files, const CommandOptions& options) {
  const std::vector<std::string> names = files.empty() ? std::vector<std::string>{"-"} : files;
  std::string output;
  std::vector<std::string> warnings;
  for (const std::string& name : names) {
    const std::string shownName = name == "-" ? "standard input" : name;
    const std::vector<std::string> lines = SplitLines(ReadWholeFile(name));
    for (size_t index = 0; index < lines.size(); ++index) {
      const LineSource source{shownName + ":" + std::to_string(index + 1)};
      output += RecordFromLine(lines[index], source, options.records, warnings);
    }
  }
  ShowWarnings(warnings);
  WriteStandardOutput(output);
  return 0;
}

int ListCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  // A block of lines at a time: a listing can be as long as the file.
  std::string listing;
  std::string record;
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    listing += ListingLine(number, record, options.records.cp437);
    if (listing.size() >= 65536) WriteStandardOutput(listing), listing.clear();
  }
  WriteStandardOutput(listing);
  return 0;
}

int AddCommand(const std::string& file, const std::vector<std::string>& texts, const CommandOptions& options) {
  const uint64_t length = MessageFile(file).length();
  if (length % kRecordBytes != 0) {
    throw ToolError(file + ": " + std::to_string(length) + " bytes is no whole number of 80-byte records (" +
                    std::to_string(length % kRecordBytes) +
                    " left over): a new record would not start at a record boundary; nothing added");
  }
  std::string records;
  std::vector<std::string> warnings;
  for (size_t index = 0; index < texts.size(); ++index) {
    const LineSource source{"argument " + std::to_string(index + 1)};
    if (texts[index].find('\n') != std::string::npos) {
      throw ToolError(source.where + ": holds a line end; give each record as an argument of its own");
    }
    records += RecordFromLine(texts[index], source, options.records, warnings);
  }
  AppendToFile(file, length, records);
  ShowWarnings(warnings);
  return 0;
}

int CheckCommand(const std::string& file) {
  MessageFile messages(file);
  std::vector<std::string> problems;
  if (messages.length() == 0) problems.push_back("empty: no records (the note gets 80 zero bytes)");
  std::string record;
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    for (std::string& problem : RecordProblems(number, record)) problems.push_back(std::move(problem));
  }
  std::string report;
  for (const std::string& problem : problems) report += file + ": " + problem + "\n";
  if (messages.length() > 0) {
    for (const std::string& warning : FairnessWarnings(CountDraws(messages.length(), false))) {
      report += file + ": " + warning + "\n";
    }
  }
  WriteStandardOutput(report);
  return problems.empty() ? 0 : 1;
}

int PickCommand(const std::string& file, const std::string& time, const CommandOptions& options) {
  if (!options.ticks.empty() && !time.empty()) throw ToolError("pick takes a TIME or --ticks N, not both");
  Moment moment;
  if (!options.ticks.empty()) {
    moment.ticks = ParseTicks(options.ticks);
    moment.time = TimeOfTicks(moment.ticks);
  } else if (!time.empty()) {
    moment.time = ParseClockTime(time);
    moment.ticks = TicksAt(moment.time);
  } else {
    moment = Now();
  }
  MessageFile messages(file);
  const uint32_t number = RecordDraw(messages.length()).RecordAt(moment.ticks);
  const uint64_t records = messages.records();
  std::string shown = FormatClockTime(moment.time) + ", tick count " + std::to_string(moment.ticks) + ": record " +
                      std::to_string(number) + " of " + std::to_string(records) + "\n" + GreetingAt(moment.time) + "\n";
  if (number > records) {
    shown += std::to_string(number) + " (none: the note gets 80 zero bytes):\n";
  } else {
    shown += ListingLine(number, messages.RecordAt(number), options.records.cp437);
  }
  WriteStandardOutput(shown);
  return 0;
}

int OddsCommand(const std::string& file, const CommandOptions& options) {
  const DrawOdds odds = CountDraws(MessageFile(file).length(), options.all);
  std::string shown = "records: " + std::to_string(odds.records) + "\n" +
                      "tick counts of a day: " + std::to_string(kTicksPerDay) + "\n" +
                      "records that can come up: " + std::to_string(odds.reachable) + "\n";
  if (odds.records > 0) {
    shown += "fewest tick counts for one record: " + std::to_string(odds.fewest) + " (record " +
             std::to_string(odds.fewestRecord) + ")\n" + "most tick counts for one record: " +
             std::to_string(odds.most) + " (record " + std::to_string(odds.mostRecord) + ")\n";
  }
  for (size_t index = 0; index < odds.perRecord.size(); ++index) {
    shown += "record " + std::to_string(index + 1) + ": " + std::to_string(odds.perRecord[index]) + "\n";
  }
  WriteStandardOutput(shown);
  return 0;
}

}  // namespace message_tool
