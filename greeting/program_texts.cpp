// The text constants: the four greeting texts, the two file names, the two mode
// texts and the closing line, one after the other in the first 98 bytes of
// string memory (the rest of those bytes is unused).
#include "greeting/program_texts.h"

#include "frame/string_memory.h"

namespace {

struct Placement {
  uint16_t offset;
  uint16_t length;
};

constexpr Placement kPlacements[] = {{0, 14}, {14, 16}, {30, 12}, {42, 16}, {58, 7},
                                     {65, 8}, {73, 1},  {74, 1},  {75, 1}};

}  // namespace

// 76 bytes of texts; the rest of the 98 is zero.
const uint8_t kTextConstantImage[kTextConstantBytes] =
    "GOOD NIGHT ! :"    // 0, 14
    "GOOD MORNING ! :"  // 14, 16
    "GOOD DAY ! :"      // 30, 12
    "GOOD EVENING ! :"  // 42, 16
    "message"           // 58, 7
    "hello.bb"          // 65, 8
    "R"                 // 73, 1
    "O"                 // 74, 1
    " ";                // 75, 1

Text ProgramTextConstant(ProgramText which) {
  const Placement placement = kPlacements[static_cast<uint8_t>(which)];
  return ShowBytes(TextConstantArea() + placement.offset, placement.length);
}
