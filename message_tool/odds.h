// How fair the draw is for a message file: over every tick count of a day, how
// often the core chooses each record.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace message_tool {

struct DrawOdds {
  uint64_t records{};      // records of the file, a short last one included
  uint64_t reachable = 0;  // records that some tick count chooses
  uint32_t fewest{};       // the fewest tick counts that choose one record (0 when one is unreachable)
  uint64_t fewestRecord{};
  uint32_t most{};
  uint64_t mostRecord{};
  // Tick counts per record, from record 1 (filled when asked for).
  std::vector<uint32_t> perRecord;
};

// Evaluates the core's choice for all 1,573,040 tick counts of a day.
DrawOdds CountDraws(uint64_t fileLength, bool everyRecord);

// The fairness warnings that `check` gives: some record can never come up, or
// one is more than twice as likely as another.
std::vector<std::string> FairnessWarnings(const DrawOdds& odds);

}  // namespace message_tool
