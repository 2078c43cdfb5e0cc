// String memory: the text constants first, blocks taken and given back, and
// error 14 when a request does not fit.
#include "frame/string_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "channels/channel_table.h"
#include "channels/record_file.h"
#include "greeting/clock_number.h"
#include "greeting/text_operations.h"

#include "frame/machine_profile.h"
#include "tests/support/core_calls.h"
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

// Three blocks and the free rest behind them, given back in every order: after
// each release the largest free block is the longest run of free neighbours
// (block sizes with their 8-byte header, rounded to 8; one header per run).
TEST_F(StringMemoryTest, EachReleaseMergesWithTheFreeNeighboursOnBothSides) {
  const uint32_t whole = FreeStringMemoryBytes();
  const uint32_t blockBytes[] = {112, 208, 64, whole + 8 - 112 - 208 - 64};  // 100, 200, 50 and the rest
  int order[] = {0, 1, 2};
  do {
    ResetStringMemory();
    uint8_t* blocks[] = {TryAllocate(100), TryAllocate(200), TryAllocate(50)};
    bool freed[] = {false, false, false, true};
    for (const int next : order) {
      Release(blocks[next]);
      freed[next] = true;
      uint32_t largest = 0, run = 0;
      for (int at = 0; at < 4; ++at) {
        run = freed[at] ? run + blockBytes[at] : 0;
        if (run > largest) largest = run;
      }
      ASSERT_EQ(FreeStringMemoryBytes(), largest - 8)
          << "after releasing block " << next << " of the order " << order[0] << order[1] << order[2];
    }
  } while (std::next_permutation(order, order + 3));
}

// A request that fits only in a run of free neighbours is placed at the run's
// first block, as the first block that fits, whatever order the run was given
// back in and with nothing else looking at the pool in between.
TEST_F(StringMemoryTest, ARequestFitsIntoARunOfFreeNeighbours) {
  const uint32_t whole = FreeStringMemoryBytes();
  const uint32_t rest = whole + 8 - 112 - 208 - 64;  // the free rest behind the three blocks, header included
  struct Case {
    const char* what;
    std::vector<int> released;  // of the blocks of 100, 200 and 50 bytes
    uint32_t request;
    int expectedBlock;
  };
  const Case cases[] = {
      {"the first two, in order", {0, 1}, 112 + 208 - 8, 0},
      {"the first two, the second first", {1, 0}, 112 + 208 - 8, 0},
      {"the last two and the rest behind them", {2, 1}, 208 + 64 - 8, 1},
      {"the last one and the rest behind it", {2}, 64 + rest - 8, 2},
  };
  for (const Case& c : cases) {
    ResetStringMemory();
    uint8_t* blocks[] = {TryAllocate(100), TryAllocate(200), TryAllocate(50)};
    for (const int index : c.released) Release(blocks[index]);
    EXPECT_EQ(TryAllocate(c.request), blocks[c.expectedBlock]) << c.what;
  }
}

// Blocks of 100, 200 and 50 bytes, some given back, then a series of requests
// and releases: each request lands in the first free block that fits, however
// many requests and releases came between. Places are offsets from the first
// block; the blocks take 112, 208 and 64 bytes with their headers, and the
// free rest begins at 384.
TEST_F(StringMemoryTest, EachRequestTakesTheFirstFreeBlockThatFits) {
  struct Step {
    int release;       // the block given back, or -1 for a request
    uint32_t request;  // bytes asked for
    long expected;     // where the request lands
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a request passes over a free block too small, the next one fits in it",
       {{1, 0, 0}, {-1, 300, 384}, {-1, 150, 112}}},
      {"a block given back below the last request is found again",
       {{1, 0, 0}, {-1, 300, 384}, {0, 0, 0}, {-1, 100, 0}, {-1, 150, 112}}},
      {"small requests fill a free block from its start, then move on",
       {{0, 0, 0}, {2, 0, 0}, {-1, 40, 0}, {-1, 40, 48}, {-1, 40, 320}, {-1, 8, 96}}},
      {"with nothing given back, requests go one after another into the rest",
       {{-1, 1, 384}, {-1, 1, 400}, {-1, 30, 416}}},
  };
  for (const Case& c : cases) {
    ResetStringMemory();
    uint8_t* blocks[] = {TryAllocate(100), TryAllocate(200), TryAllocate(50)};
    for (size_t index = 0; index < c.steps.size(); ++index) {
      const Step& step = c.steps[index];
      if (step.release >= 0) {
        Release(blocks[step.release]);
        continue;
      }
      uint8_t* const block = TryAllocate(step.request);
      ASSERT_NE(block, nullptr) << c.what << ", step " << index;
      EXPECT_EQ(block - blocks[0], step.expected) << c.what << ", step " << index;
    }
  }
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

// Every operation that takes string memory gives all of it back by the time its
// texts are released and its channels closed.
TEST_F(StringMemoryTest, EveryOperationGivesBackWhatItTakes) {
  const std::string bytes = "09:05:07";
  const auto bind = [](Text& text, uint16_t width) {
    const RecordSlice slice{width, &text};
    BindRecordText(2, &slice, 1);
  };
  const struct {
    const char* description;
    std::function<void()> operation;
  } cases[] = {
      {"releasing no block", [] { Release(nullptr); }},
      {"a copy released",
       [&] {
         Text text = CopyToStringMemory(TextOf(bytes).bytes, 8);
         ReleaseText(text);
       }},
      {"a copy of no bytes released",
       [&] {
         Text text = CopyToStringMemory(TextOf(bytes).bytes, 0);
         ReleaseText(text);
       }},
      {"left, middle and joined parts released",
       [&] {
         Text left = TextLeft(TextOf(bytes), 2);
         Text middle = TextMid(TextOf(bytes), 4, 2);
         Text joined = TextJoin(left, middle);
         Text nothing = TextJoin(TextLeft(TextOf(bytes), 0), TextMid(TextOf(bytes), 20, 1));
         for (Text* text : {&left, &middle, &joined, &nothing}) ReleaseText(*text);
       }},
      {"the clock number", [] { ComputeClockNumber(); }},
      {"a channel opened and closed",
       [] {
         OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
         CloseChannel(2);
       }},
      {"a bound text detached by the close and released",
       [&] {
         OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
         Text record;
         bind(record, 80);
         CloseChannel(2);
         ReleaseText(record);
       }},
      {"a text that owned a copy bound, bound again, detached and released",
       [&] {
         OpenChannel(TextOf("R"), 2, TextOf("MESSAGE"), 80);
         Text record = CopyToStringMemory(TextOf(bytes).bytes, 8);
         bind(record, 40);
         bind(record, 80);
         CloseChannel(2);
         ReleaseText(record);
       }},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    uint32_t before = 0, after = 0;
    EXPECT_FALSE(RunInRun([&] {
      before = FreeStringMemoryBytes();
      c.operation();
      after = FreeStringMemoryBytes();
    })) << c.description;
    EXPECT_EQ(after, before) << c.description;
  }
}

}  // namespace
