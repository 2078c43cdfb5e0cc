// The hosted backends' vector table: a vector reads back as it was last
// written, and the others keep the entry they started with.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(FixedMachineTest, AVectorReadsBackAsWrittenAndTheOthersKeepTheirEntries) {
  constexpr uint8_t kWritten = 0x61, kNeighbour = 0x62;  // vectors the program never takes
  const platform::FarPointer before = platform::ReadVector(kWritten);
  const platform::FarPointer neighbour = platform::ReadVector(kNeighbour);
  const platform::FarPointer handler{0x1234, 0x5678};
  platform::WriteVector(kWritten, handler);
  EXPECT_EQ(platform::ReadVector(kWritten), handler);
  EXPECT_EQ(platform::ReadVector(kNeighbour), neighbour);
  platform::WriteVector(kWritten, before);
  EXPECT_EQ(platform::ReadVector(kWritten), before);
  EXPECT_NE(before, handler);
}

}  // namespace
