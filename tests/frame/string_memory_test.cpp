// String memory: the text constants first, blocks taken and given back, and
// error 14 when a request does not fit.
#include "frame/string_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "frame/machine_profile.h"
#include "tests/support/sim_fixture.h"

namespace {

class StringMemoryTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    BuildMachineProfile();  // the DOS version decides how the process ends
    InitialiseStringMemory(arena_, sizeof arena_);
    ResetStringMemory();
  }
  alignas(8) uint8_t arena_[1024] = {};
};

TEST_F(StringMemoryTest, TheTextConstantsComeFirst) {
  EXPECT_EQ(std::memcmp(TextConstantArea(), "GOOD NIGHT ! :GOOD MORNING ! :", 30), 0);
  EXPECT_EQ(TextConstantArea(), arena_);
}

TEST_F(StringMemoryTest, ReleasedBlocksMergeSoTheWholePoolComesBack) {
  const uint32_t whole = FreeStringMemoryBytes();
  uint8_t* a = TryAllocate(100);
  uint8_t* b = TryAllocate(200);
  uint8_t* c = TryAllocate(50);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
  std::memset(a, 0xAA, 100);
  std::memset(b, 0xBB, 200);
  std::memset(c, 0xCC, 50);
  Release(b);
  Release(a);
  EXPECT_GE(FreeStringMemoryBytes(), 300u);
  Release(c);
  EXPECT_EQ(FreeStringMemoryBytes(), whole);
  EXPECT_EQ(TryAllocate(whole + 1), nullptr);
  EXPECT_NE(TryAllocate(whole), nullptr);
}

TEST_F(StringMemoryTest, ARunGetsAFreshPool) {
  const uint32_t whole = FreeStringMemoryBytes();
  ASSERT_NE(TryAllocate(500), nullptr);
  ResetStringMemory();
  EXPECT_EQ(FreeStringMemoryBytes(), whole);
}

TEST_F(StringMemoryTest, ARequestThatDoesNotFitIsError14) {
  EXPECT_TRUE(sim::RunUntilEnd([] { Allocate(5000); }));
  EXPECT_EQ(sim::Pc().exitCode, 14);
}

}  // namespace
