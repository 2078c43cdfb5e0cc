// make, list, add, check, pick and odds.
#include "message_tool/commands.h"

#include "message_tool/clock_time.h"
#include "message_tool/core_draw.h"
#include "message_tool/file_check.h"
#include "message_tool/message_file.h"
#include "message_tool/odds.h"
#include "message_tool/program_open.h"
#include "message_tool/record_output.h"
#include "message_tool/text_lines.h"
#include "message_tool/tool_error.h"

namespace message_tool {
namespace {

// What the lines of a command are called in its messages.
struct Unit {
  // Used for a count of exactly 1; zero takes the plural, as in "0 lines".
  const char* one;
  const char* many;
};
constexpr Unit kLines{"line", "lines"};
constexpr Unit kSayings{"saying", "sayings"};
constexpr Unit kTexts{"text", "texts"};
constexpr Unit kProblems{"problem", "problems"};

// "3 lines", "1 blank saying".
std::string Count(uint64_t count, const Unit& unit, const std::string& adjective = "") {
  return std::to_string(count) + " " + adjective + (adjective.empty() ? "" : " ") + (count == 1 ? unit.one : unit.many);
}

// check shows this many problems unless asked for all of them.
constexpr size_t kShownProblems = 20;

uint32_t ParseTicks(const std::string& text) {
  uint64_t value = 0;
  // Seven digits are enough for the largest count, 1573039. The limit counts characters, so
  // "00000005" is refused although its value is small.
  bool good = !text.empty() && text.size() <= 7;
  for (const char c : text) {
    good = good && c >= '0' && c <= '9';
    // Runs on after a bad character or past seven digits. The unsigned arithmetic may then wrap,
    // but `good` is already false and the value is not used.
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!good || value >= kTicksPerDay) {
    throw UsageError("tick count '" + text + "': give a whole number from 0 to " + std::to_string(kTicksPerDay - 1));
  }
  return static_cast<uint32_t>(value);
}

// Shows the counts of lines left out, then fails when a line could not become
// a record (each is named already: nothing is written), or when no record is
// left. `done` is what would have been done: "written", "added".
void Summarize(const LineCounts& counts, const Unit& unit, const std::string& done) {
  // The notes on what was left out come before the throws below, so the user sees them even when
  // the command then fails.
  if (counts.skippedLong > 0) ShowMessage("left out " + Count(counts.skippedLong, unit) + " longer than 80 bytes");
  if (counts.skippedBlank > 0) ShowMessage("left out " + Count(counts.skippedBlank, unit, "blank"));
  if (counts.skippedFaulty > 0) {
    ShowMessage("left out " + Count(counts.skippedFaulty, unit) + " that cannot become a record (named above)");
  }
  if (counts.errors > 0) throw ToolError(Count(counts.errors, unit) + " cannot become a record; nothing " + done);
  if (counts.records == 0) {
    // Tells input without a single line from input whose lines were all left out, for example
    // three blank ones.
    throw ToolError(counts.lines == 0 ? std::string("no ") + unit.many + " to make records of; nothing " + done
                                      : "no record is left of " + Count(counts.lines, unit) + "; nothing " + done);
  }
}

}  // namespace

int MakeCommand(const std::vector<std::string>& files, const CommandOptions& options) {
  const std::vector<std::string> names = files.empty() ? std::vector<std::string>{kStandardInputName} : files;
  // Declared before the maker, whose callback holds a reference to it, so that it outlives the
  // maker.
  RecordOutput output(options.output);
  RecordMaker maker(options.records, [&](std::string_view record) { output.Put(record); });
  // One maker takes the lines of all files, so its counts are totals over them, while `source`
  // gives messages the name of the file at hand.
  for (const std::string& name : names) {
    const LineSource source{ShownName(name)};
    ReadLines(name, options.fortune, [&](const SourceLine& line) { maker.Take(line, source); });
  }
  // Must stand before Finish: it throws when a line was faulty or no record is left, and Finish is
  // then not reached.
  Summarize(maker.counts(), options.fortune ? kSayings : kLines, "written");
  output.Finish();
  return 0;
}

int ListCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  // A block of lines at a time: a listing can be as long as the file.
  std::string listing;
  std::string record;
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    listing += ListingLine(number, record, options.show);
    // The comma keeps both steps under the one `if`. Without the clear, the next block would
    // repeat all that was written before.
    if (listing.size() >= 65536) WriteStandardOutput(listing), listing.clear();
  }
  WriteStandardOutput(listing);
  return 0;
}

int AddCommand(const std::string& file, const std::vector<std::string>& texts, const CommandOptions& options) {
  RecordOptions records = options.records;
  // For make a blank line is merely left out; here the user typed the text as an argument, so a
  // blank one is an error. The options are const, hence the copy.
  records.refuseBlank = true;
  // Collects the new records in memory. The file is touched only by AppendRecords, after Summarize
  // has passed every text, so one bad text among several leaves the file as it was.
  std::string added;
  RecordMaker maker(records, [&](std::string_view record) { added += record; });
  for (size_t index = 0; index < texts.size(); ++index) {
    const LineSource source{"argument " + std::to_string(index + 1), false};
    if (texts[index].find('\n') != std::string::npos) {
      maker.Refuse(source.name + ": holds a line end; give each record as an argument of its own");
      // Goes on to the next text, so that one run names every bad argument.
      continue;
    }
    maker.Take(SourceLine{texts[index], texts[index].size(), {LinePiece{}}}, source);
  }
  Summarize(maker.counts(), kTexts, "added");
  AppendRecords(file, added);
  return 0;
}

int CheckCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  const std::string& name = messages.name();
  std::vector<std::string> shown;
  uint64_t problems = 0;
  // Counts every problem but keeps only the first 20 unless --all is given, so a large, badly
  // damaged file does not fill memory with messages. With 25 problems, 20 are shown and the report
  // says that 5 more are not.
  const auto found = [&](std::string problem) {
    if (options.all || shown.size() < kShownProblems) shown.push_back(std::move(problem));
    ++problems;
  };
  if (messages.regular() && !messages.standardInput()) {
    const std::string refusal = ProgramRefusal(file, messages.length());
    if (!refusal.empty()) found(refusal);
  }
  std::string record;
  TextSigns signs;
  uint64_t length = 0;  // counted, as a pipe has no length beforehand
  for (uint64_t number = 1; messages.NextRecord(record); ++number) {
    length += record.size();
    signs.Add(record);
    for (std::string& problem : RecordProblems(number, record)) found(std::move(problem));
  }
  if (length == 0) found("empty: no records (the note gets 80 zero bytes)");
  std::string report;
  if (problems > 0) {
    report += name + ": " + Count(problems, kProblems) + "\n";
    // Asked only after the loop, when the signs of all records and the full length have been
    // gathered.
    const std::string cause = signs.LikelyCause(length);
    if (!cause.empty()) report += name + ": likely cause: " + cause + "\n";
    for (const std::string& problem : shown) report += name + ": " + problem + "\n";
    if (problems > shown.size()) {
      report += name + ": " + std::to_string(problems - shown.size()) + " more not shown (--all shows every one)\n";
    }
  }
  // The warnings are not added to `problems`, so a file with warnings alone still gives status 0.
  // An empty file has no draws to count and was reported above.
  if (length > 0) {
    for (const std::string& warning : FairnessWarnings(CountDraws(length, false)))
      report += name + ": " + warning + "\n";
  }
  WriteStandardOutput(report);
  return problems == 0 ? 0 : 1;
}

int PickCommand(const std::string& file, const std::string& time, const CommandOptions& options) {
  if (!options.ticks.empty() && !time.empty()) throw UsageError("pick takes a TIME or --ticks N, not both");
  // Every branch below sets both halves of the moment: the ticks choose the record and the time
  // chooses the greeting. With --ticks the time is derived from the count; with a TIME it is the
  // other way round.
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
  messages.RequireLength("pick");
  const std::string heading = FormatClockTime(moment.time) + ", tick count " + std::to_string(moment.ticks);
  const std::string refusal = ProgramRefusal(messages.standardInput() ? "" : file, messages.length());
  if (!refusal.empty()) {
    WriteStandardOutput(heading + ": no record\n" + refusal + "\n");
    // A refusal is a proper answer to what hello does at that time, so the status is 0.
    // OddsCommand, which has nothing to count then, throws instead.
    return 0;
  }
  const std::string greeting = GreetingAt(moment.time);
  const uint32_t number = RecordDraw(messages.length()).RecordAt(moment.ticks);
  const uint64_t records = messages.records();
  std::string shown =
      heading + ": record " + std::to_string(number) + " of " + std::to_string(records) + "\n" + greeting + "\n";
  // The draw can give a number past the last record. There is no such record to read then, so
  // RecordAt must not be asked for it.
  if (number > records) {
    shown += std::to_string(number) + " (none: the note gets 80 zero bytes):\n";
  } else {
    shown += ListingLine(number, messages.RecordAt(number), options.show);
  }
  WriteStandardOutput(shown);
  return 0;
}

int OddsCommand(const std::string& file, const CommandOptions& options) {
  MessageFile messages(file);
  messages.RequireLength("odds");
  const std::string refusal = ProgramRefusal("", messages.length());
  if (!refusal.empty()) throw ToolError(messages.name() + ": " + refusal);
  const DrawOdds odds = CountDraws(messages.length(), options.all);
  std::string shown = "records: " + std::to_string(odds.records) + "\n" +
                      "tick counts of a day: " + std::to_string(kTicksPerDay) + "\n" +
                      "records that can come up: " + std::to_string(odds.reachable) + "\n";
  // Without records there is no fewest or most to name.
  if (odds.records > 0) {
    shown += "fewest tick counts for one record: " + std::to_string(odds.fewest) + " (record " +
             std::to_string(odds.fewestRecord) + ")\n" +
             "most tick counts for one record: " + std::to_string(odds.most) + " (record " +
             std::to_string(odds.mostRecord) + ")\n";
  }
  // The list starts at index 0 and record numbers at 1. When it is empty, nothing is printed.
  for (size_t index = 0; index < odds.perRecord.size(); ++index) {
    shown += "record " + std::to_string(index + 1) + ": " + std::to_string(odds.perRecord[index]) + "\n";
  }
  WriteStandardOutput(shown);
  return 0;
}

}  // namespace message_tool
