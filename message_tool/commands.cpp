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

// What hello does with a message file too long for its 32-bit length, or ""
// for a file it reads a record of: from 2 GiB the length is taken as a
// negative number, and from 4 GiB the file is refused when it is opened.
std::string RefusalOfLength(uint64_t length) {
  // The larger bound comes first, because such a length would pass the next test as well.
  if (length >= (uint64_t{1} << 32)) {
    return "4 GiB or more: hello stops with \"Error 75  at pgm-ctr: 27 \" and exit code 75";
  }
  if (length >= (uint64_t{1} << 31)) {
    return "2 GiB up to 4 GiB: hello stops with \"Error 63  at pgm-ctr: 118 \" and exit code 63";
  }
  return "";
}

void ShowWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) fprintf(stderr, "hello-message: %s\n", warning.c_str());
}

uint32_t ParseTicks(const std::string& text) {
  uint64_t value = 0;
  // Seven digits are enough for the largest count, 1,573,039. Leading zeros count towards the
  // seven, so "0000001" is accepted and "00000001" is not.
  bool good = !text.empty() && text.size() <= 7;
  for (const char c : text) {
    good = good && c >= '0' && c <= '9';
    // A character that is no digit is worked in too, but `good` is false by then and the value is
    // never used.
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!good || value >= kTicksPerDay) {
    throw ToolError("tick count '" + text + "': give a whole number from 0 to " + std::to_string(kTicksPerDay - 1));
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

namespace {

// Shows the warnings and the count of lines left out, then fails with every
// error (nothing is written) or answers the records.
const std::string& Checked(const MadeRecords& made) {
  // Warnings and the skipped count are shown even when errors follow, so the user sees everything
  // about the input in one run.
  ShowWarnings(made.warnings);
  if (made.skipped > 0) {
    fprintf(stderr, "hello-message: left out %zu line%s longer than 80 bytes\n", made.skipped,
            made.skipped == 1 ? "" : "s");
  }
  if (!made.errors.empty()) {
    // All errors but the last are printed here in the form of warnings; the last one travels in
    // the exception together with the count. With three errors, two are printed and the third is
    // thrown with "3 lines". The enclosing test matters, as end() - 1 needs at least one element.
    ShowWarnings({made.errors.begin(), made.errors.end() - 1});
    const std::string count = std::to_string(made.errors.size());
    throw ToolError(made.errors.back() + "\nhello-message: " + count + (made.errors.size() == 1 ? " line" : " lines") +
                    " cannot become a record; nothing written");
  }
  // The reference points into `made`, which the caller must keep alive while it uses the records.
  return made.records;
}

}  // namespace

int MakeCommand(const std::vector<std::string>& files, const CommandOptions& options) {
  const std::vector<std::string> names = files.empty() ? std::vector<std::string>{"-"} : files;
  MadeRecords made;
  // All inputs gather in one MadeRecords, so a bad line in any file stops the output for all of
  // them.
  for (const std::string& name : names) {
    const std::string shownName = name == "-" ? "standard input" : name;
    const std::string text = ReadWholeFile(name);
    std::vector<NumberedLine> lines;
    if (options.fortune) {
      // Sayings arrive with their line numbers; plain lines are numbered from 1 in the other
      // branch. The numbers serve to name the source of a message, as in "name:12".
      lines = FortuneSayings(text);
    } else {
      const std::vector<std::string> split = SplitLines(text);
      for (size_t index = 0; index < split.size(); ++index) lines.push_back({index + 1, split[index]});
    }
    for (const NumberedLine& line : lines) {
      AddRecordFromLine(line.text, LineSource{shownName + ":" + std::to_string(line.number)}, options.records, made);
    }
  }
  // Must come before any output: when it throws, neither standard output nor an existing output
  // file has been touched.
  const std::string& records = Checked(made);
  if (options.output.empty()) {
    WriteStandardOutput(records);
  } else {
    ReplaceFile(options.output, records);
  }
  return 0;
}

int ListCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  // A block of lines at a time: a listing can be as long as the file.
  std::string listing;
  std::string record;
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    listing += ListingLine(number, record, options.records.cp437);
    // The comma makes both calls one statement under the `if`; the listing is emptied only after
    // it has been written.
    if (listing.size() >= 65536) WriteStandardOutput(listing), listing.clear();
  }
  WriteStandardOutput(listing);
  return 0;
}

int AddCommand(const std::string& file, const std::vector<std::string>& texts, const CommandOptions& options) {
  MadeRecords made;
  for (size_t index = 0; index < texts.size(); ++index) {
    const LineSource source{"argument " + std::to_string(index + 1)};
    // The bad argument is noted and the loop goes on, so one run reports every argument at fault.
    if (texts[index].find('\n') != std::string::npos) {
      made.errors.push_back(source.where + ": holds a line end; give each record as an argument of its own");
      continue;
    }
    AddRecordFromLine(texts[index], source, options.records, made);
  }
  // Checked runs while the argument is evaluated, before AppendRecords is entered, so an error
  // leaves the file as it was.
  AppendRecords(file, Checked(made));
  return 0;
}

int CheckCommand(const std::string& file) {
  MessageFile messages(file);
  std::vector<std::string> problems;
  std::string record;
  TextSigns signs;
  uint64_t length = 0;  // counted, as a pipe has no length beforehand
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    length += record.size();
    signs.Add(record);
    // The returned list lives until the loop ends, so its strings can be moved out instead of
    // copied.
    for (std::string& problem : RecordProblems(number, record)) problems.push_back(std::move(problem));
  }
  if (length == 0) problems.push_back("empty: no records (the note gets 80 zero bytes)");
  // A likely cause is only added to explain problems already found; the signs alone do not make
  // the check fail.
  if (!problems.empty()) {
    const std::string cause = signs.LikelyCause(length);
    if (!cause.empty()) problems.push_back(cause);
  }
  std::string report;
  for (const std::string& problem : problems) report += file + ": " + problem + "\n";
  // Fairness warnings join the report but not `problems`, so a file with nothing but these still
  // gives exit status 0. An empty file has no draw to judge.
  if (length > 0) {
    for (const std::string& warning : FairnessWarnings(CountDraws(length, false))) {
      report += file + ": " + warning + "\n";
    }
  }
  WriteStandardOutput(report);
  return problems.empty() ? 0 : 1;
}

int PickCommand(const std::string& file, const std::string& time, const CommandOptions& options) {
  // Refused before the clock or the file is touched.
  if (!options.ticks.empty() && !time.empty()) throw ToolError("pick takes a TIME or --ticks N, not both");
  Moment moment;
  if (!options.ticks.empty()) {
    moment.ticks = ParseTicks(options.ticks);
    // The greeting needs a time of day and the draw needs a tick count, so each branch fills in
    // both. Here the time is derived from the count; for a given TIME it is the other way round.
    moment.time = TimeOfTicks(moment.ticks);
  } else if (!time.empty()) {
    moment.time = ParseClockTime(time);
    moment.ticks = TicksAt(moment.time);
  } else {
    moment = Now();
  }
  MessageFile messages(file);
  // The draw depends on the file's length, so this has to precede the uses of length() below.
  messages.RequireLength("pick");
  const std::string heading = FormatClockTime(moment.time) + ", tick count " + std::to_string(moment.ticks);
  const std::string refusal = RefusalOfLength(messages.length());
  if (!refusal.empty()) {
    WriteStandardOutput(heading + ": no record\n" + refusal + "\n");
    // For pick, a refusal is a valid answer to what hello would do, hence status 0; OddsCommand
    // throws the same text as an error.
    return 0;
  }
  const uint32_t number = RecordDraw(messages.length()).RecordAt(moment.ticks);
  const uint64_t records = messages.records();
  std::string shown = heading + ": record " + std::to_string(number) + " of " + std::to_string(records) + "\n" +
                      GreetingAt(moment.time) + "\n";
  // An empty file comes here: its record count is 0, the draw gives floor(0) + 1 = 1, and there is
  // no record 1 to read.
  if (number > records) {
    shown += std::to_string(number) + " (none: the note gets 80 zero bytes):\n";
  } else {
    shown += ListingLine(number, messages.RecordAt(number), options.records.cp437);
  }
  WriteStandardOutput(shown);
  return 0;
}

int OddsCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  messages.RequireLength("odds");
  const std::string refusal = RefusalOfLength(messages.length());
  // Tested before CountDraws, since no record is drawn at such a length.
  if (!refusal.empty()) throw ToolError(file + ": " + refusal);
  const DrawOdds odds = CountDraws(messages.length(), options.all);
  std::string shown = "records: " + std::to_string(odds.records) + "\n" +
                      "tick counts of a day: " + std::to_string(kTicksPerDay) + "\n" +
                      "records that can come up: " + std::to_string(odds.reachable) + "\n";
  // Without records there is no record number to name for the fewest and the most.
  if (odds.records > 0) {
    shown += "fewest tick counts for one record: " + std::to_string(odds.fewest) + " (record " +
             std::to_string(odds.fewestRecord) + ")\n" + "most tick counts for one record: " +
             std::to_string(odds.most) + " (record " + std::to_string(odds.mostRecord) + ")\n";
  }
  // Index 0 holds the count of record 1.
  for (size_t index = 0; index < odds.perRecord.size(); ++index) {
    shown += "record " + std::to_string(index + 1) + ": " + std::to_string(odds.perRecord[index]) + "\n";
  }
  WriteStandardOutput(shown);
  return 0;
}

}  // namespace message_tool
