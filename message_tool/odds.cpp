// Counting the draws. The record numbers of a day are gathered and sorted, so
// the memory stays that of one day's tick counts however many records a file
// holds.
#include "message_tool/odds.h"

#include <algorithm>
#include <string>

#include "message_tool/core_draw.h"
#include "message_tool/message_file.h"

namespace message_tool {

DrawOdds CountDraws(uint64_t fileLength, bool everyRecord) {
  DrawOdds odds;
  odds.records = (fileLength + kRecordBytes - 1) / kRecordBytes;
  const RecordDraw draw(fileLength);
  std::vector<uint32_t> chosen(kTicksPerDay);
  for (uint32_t ticks = 0; ticks < kTicksPerDay; ++ticks) chosen[ticks] = draw.RecordAt(ticks);
  std::sort(chosen.begin(), chosen.end());

  if (everyRecord) odds.perRecord.assign(static_cast<size_t>(odds.records), 0);
  bool first = true;
  for (size_t start = 0; start < chosen.size();) {
    size_t end = start;
    while (end < chosen.size() && chosen[end] == chosen[start]) ++end;
    const uint64_t record = chosen[start];
    const uint32_t count = static_cast<uint32_t>(end - start);
    start = end;
    // An empty file's one draw is record 1, which it does not hold.
    if (record == 0 || record > odds.records) continue;
    ++odds.reachable;
    if (everyRecord) odds.perRecord[static_cast<size_t>(record - 1)] = count;
    if (first || count < odds.fewest) odds.fewest = count, odds.fewestRecord = record;
    if (first || count > odds.most) odds.most = count, odds.mostRecord = record;
    first = false;
  }
  if (odds.reachable < odds.records) {
    odds.fewest = 0;
    // The first record that no tick count chooses.
    uint64_t expected = 1;
    for (const uint32_t record : chosen) {
      if (record > expected) break;
      if (record == expected) ++expected;
    }
    odds.fewestRecord = expected;
  }
  return odds;
}

std::vector<std::string> FairnessWarnings(const DrawOdds& odds) {
  std::vector<std::string> warnings;
  if (odds.records == 0) return warnings;
  if (odds.reachable < odds.records) {
    warnings.push_back("warning: " + std::to_string(odds.records - odds.reachable) + " of " +
                       std::to_string(odds.records) + " records can never come up (record " +
                       std::to_string(odds.fewestRecord) + " is the first)");
  } else if (uint64_t{odds.most} > 2 * uint64_t{odds.fewest}) {
    warnings.push_back("warning: record " + std::to_string(odds.mostRecord) + " (" + std::to_string(odds.most) +
                       " tick counts) is more than twice as likely as record " + std::to_string(odds.fewestRecord) +
                       " (" + std::to_string(odds.fewest) + ")");
  }
  return warnings;
}

}  // namespace message_tool
