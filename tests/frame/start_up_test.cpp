// StartUp's two checks (DOS version, memory) and BeginRun's initial run state.
#include "frame/start_up.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "frame/interrupt_vectors.h"
#include "frame/numeric_unit.h"
#include "frame/run_state.h"
#include "frame/string_memory.h"
#include "tests/support/sim_fixture.h"

namespace {

using VectorTable = std::array<platform::FarPointer, 256>;

// Runs the program's start on the simulated PC and inspects what it leaves in the one shared
// machine, sim::Pc(). A test sets the DOS version, memory or cursor, copies the 256 interrupt
// vectors where it needs them, runs, and then compares vectors, resize requests, exit code and
// screen with what it expects. The copy has to be taken after SetUp, which plants two vectors
// itself, and before the run. Tests that loop over cases call SetUp again for each one, so that no
// case sees the screen or vectors of the one before.
VectorTable Vectors() {
  VectorTable table;
  for (size_t number = 0; number < 256; ++number) table[number] = sim::Pc().vectors[number];
  return table;
}

// Gives the lowest vector number that differs, so that a failure names the interrupt concerned; -1
// means that all 256 match.
int FirstDifferentVector(const VectorTable& expected) {
  for (size_t number = 0; number < 256; ++number) {
    if (!(sim::Pc().vectors[number] == expected[number])) return static_cast<int>(number);
  }
  return -1;
}

class StartUpTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // Vectors that other programs have taken over before this one started.
    sim::Pc().vectors[0x09] = platform::FarPointer{0x0104, 0x0C00};
    sim::Pc().vectors[0x24] = platform::FarPointer{0x0550, 0x0A00};
    // Every cell of the screen in an attribute of its own, so that the cells the
    // program wrote can be told from the others.
    for (uint8_t row = 0; row < 25; ++row) sim::FillScreenRow(row, std::string(80, '.'), 0x1E);
  }

  static std::string Dots(size_t count) { return std::string(count, '.'); }

  // A failed check: the message alone where the cursor was, in attribute 7, and
  // nothing else of the machine changed for good. The process ends with exit
  // code 1 through 4Ch, or through INT 20h under DOS 1.x, which has no 4Ch.
  static void ExpectFailedCheck(const std::string& message, const VectorTable& vectorsBefore) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(sim::Pc().ended);
    // DOS 1.x answers the version request with major number 0, so 0 and 1 both count as DOS 1
    // here.
    const bool dos1 = sim::Pc().dosVersion.major < 2;
    EXPECT_EQ(sim::Pc().termination, dos1 ? sim::Termination::Interrupt20 : sim::Termination::Function4C);
    // INT 20h carries no exit code, so the recorded one stays 0.
    EXPECT_EQ(sim::Pc().exitCode, dos1 ? 0 : 1);
    EXPECT_TRUE(sim::Pc().unknownFunctions.empty());
    EXPECT_EQ(FirstDifferentVector(vectorsBefore), -1);
    EXPECT_TRUE(sim::Pc().requests.empty());
    // The caller must have put the cursor at row 5, column 10, and the message may have at most 70
    // characters, or the unsigned count of dots would wrap. The DOS message has 23: it fills
    // columns 10 to 32 and leaves 47 dots.
    const std::string expected = Dots(10) + message + Dots(80 - 10 - message.size());
    EXPECT_EQ(sim::ScreenRow(5), expected);
    for (uint8_t column = 0; column < 80; ++column) {
      const bool inMessage = column >= 10 && column < 10 + message.size();
      EXPECT_EQ(sim::ScreenAttribute(5, column), inMessage ? 7 : 0x1E) << "column " << int{column};
    }
    EXPECT_EQ(sim::ScreenRow(4), Dots(80));
    EXPECT_EQ(sim::ScreenRow(6), Dots(80));
  }
};

TEST_F(StartUpTest, DosBeforeVersion2IsRefusedBeforeMemoryIsExamined) {
  const struct { uint8_t major, minor; } cases[] = {{0, 0}, {1, 25}, {2, 0}, {2, 11}, {3, 30}, {4, 0}, {5, 0}, {6, 22}};
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().dosVersion = {c.major, c.minor};
    sim::Pc().cursor = {5, 10, 0x0607};
    const VectorTable before = Vectors();
    const bool ended = RunInRun([] {});
    SCOPED_TRACE("DOS " + std::to_string(c.major) + "." + std::to_string(c.minor));
    const bool refused = c.major < 2;
    EXPECT_EQ(ended, refused);
    if (refused) {
      EXPECT_TRUE(sim::Pc().resizes.empty());
      ExpectFailedCheck("Requires DOS #2.XX/3.XX", before);
    } else {
      // Sizes are in 16-byte paragraphs. The request for 65535 cannot be met and makes DOS report
      // the largest possible size, which the second request then takes: 0x9000 paragraphs, or
      // 589,824 bytes.
      EXPECT_EQ(sim::Pc().resizes, (std::vector<uint16_t>{65535, 0x9000}));
      EXPECT_EQ(FirstDifferentVector(before), -1);
      EXPECT_EQ(sim::ScreenRow(5), Dots(80));
    }
  }
}

TEST_F(StartUpTest, MemoryBelowTheMinimumIsRefused) {
  const struct {
    uint32_t bytes;
    // Whole paragraphs, rounded down: 37056 / 16 is exactly 2316, and 37071 still gives 2316
    // because its last 15 bytes do not fill a paragraph.
    uint16_t largest;
  } cases[] = {{37056, 2316}, {37071, 2316}, {16, 1}};
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().memoryBytes = c.bytes;
    sim::Pc().cursor = {5, 10, 0x0607};
    const VectorTable before = Vectors();
    EXPECT_TRUE(RunProgram());
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    EXPECT_EQ(sim::Pc().resizes, (std::vector<uint16_t>{65535, c.largest}));
    ExpectFailedCheck("Program too big to fit in memory", before);
  }
}

// 37,072 bytes pass the check but leave string memory too small for the first
// channel: error 14 at the first open.
TEST_F(StartUpTest, JustEnoughMemoryPassesAndTheFirstOpenRunsOutOfStringMemory) {
  sim::Pc().memoryBytes = 37072;
  sim::Pc().cursor = {5, 10, 0x0607};
  const VectorTable before = Vectors();
  EXPECT_TRUE(RunProgram());
  // 37072 / 16 = 2317, one paragraph more than the largest size refused in the test above.
  EXPECT_EQ(sim::Pc().resizes, (std::vector<uint16_t>{65535, 2317}));
  EXPECT_EQ(sim::Pc().exitCode, 14);
  EXPECT_EQ(sim::ScreenRow(5), Dots(80));
  // The message starts in column 0 of the row below the cursor, so row 5 keeps its dots. Its 25
  // characters include the trailing space.
  EXPECT_EQ(Row(6), "Error 14  at pgm-ctr: 27 " + Dots(80 - 25));
  EXPECT_EQ(FirstDifferentVector(before), -1);
}

TEST_F(StartUpTest, AFailedCheckMessageWrapsAfterTheLastColumn) {
  sim::Pc().dosVersion = {0, 0};
  // Ten cells remain in columns 70 to 79, so the 23 characters split into 10 on row 5 and 13 on
  // row 6, where column 12 is the last one written.
  sim::Pc().cursor = {5, 70, 0x0607};
  EXPECT_TRUE(RunProgram());
  EXPECT_EQ(sim::Pc().termination, sim::Termination::Interrupt20);
  EXPECT_EQ(sim::ScreenRow(5), Dots(70) + "Requires D");
  EXPECT_EQ(sim::ScreenRow(6), "OS #2.XX/3.XX" + Dots(80 - 13));
  EXPECT_EQ(sim::ScreenAttribute(6, 12), 7);
  EXPECT_EQ(sim::ScreenAttribute(6, 13), 0x1E);
}

TEST_F(StartUpTest, BeginRunPutsTheRunStateInItsInitialForm) {
  const struct {
    uint16_t controlWordAfterInit;
    // In these cases bits 6 and 13 to 15 survive and the rest becomes 0x0332: 0xE37F keeps 0xE040
    // and gives 0xE372, while 0x1F3F keeps nothing. The result unmasks invalid operation, division
    // by zero and overflow, and selects rounding to nearest with full precision.
    uint16_t loaded;
  } cases[] = {{0x037F, 0x0372}, {0xE37F, 0xE372}, {0x1F3F, 0x0332}, {0x0040, 0x0372}};
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().controlWordAfterInit = c.controlWordAfterInit;
    // Stays false when an ASSERT leaves the lambda early, since that returns from the lambda and
    // not from the test.
    bool checked = false;
    EXPECT_FALSE(sim::RunUntilEnd([&] {
      StartUp();
      BeginRun();
      const uint32_t freeAtStart = FreeStringMemoryBytes();
      ASSERT_NE(TryAllocate(1000), nullptr);
      // Flipping every bit of the first byte is sure to change it, so the comparison below passes
      // only if BeginRun writes the constants again.
      uint8_t* constants = const_cast<uint8_t*>(TextConstantArea());
      constants[0] = static_cast<uint8_t>(constants[0] ^ 0xFF);
      const size_t loadsBefore = sim::Pc().controlWordLoads.size();
      static const uint8_t kRecord[] = {'A', 'B', 'C'};
      // Each field gets a value unlike its initial one, so that a field BeginRun forgets shows up
      // below.
      gRun.variables.messageRecord = ShowBytes(kRecord, 3);
      gRun.exitCode = 9;
      gRun.error.currentError = 53;
      gRun.error.pendingNumericError = 6;
      gRun.error.criticalErrorCode = 2;
      gRun.error.criticalErrorRecorded = true;
      gRun.error.breakRequest = 1;
      gRun.randomState = 12345;
      gRun.variables.recordCount.bits = 0x3F800000u;
      gRun.variables.clockNumber.bits = 0x40000000u;
      BeginRun();
      EXPECT_EQ(gRun.exitCode, 0);
      EXPECT_EQ(gRun.error.currentError, 0);
      EXPECT_EQ(gRun.error.pendingNumericError, 0);
      EXPECT_EQ(gRun.error.criticalErrorCode, 0);
      EXPECT_FALSE(gRun.error.criticalErrorRecorded);
      EXPECT_EQ(gRun.error.breakRequest, 0);
      // The one field here whose initial value is not zero or empty.
      EXPECT_EQ(gRun.randomState, 0xFFFFFFFFu);
      EXPECT_EQ(gRun.variables.recordCount.bits, 0u);
      EXPECT_EQ(gRun.variables.clockNumber.bits, 0u);
      EXPECT_EQ(gRun.variables.messageRecord.length, 0);
      EXPECT_EQ(FreeStringMemoryBytes(), freeAtStart);
      EXPECT_EQ(std::memcmp(TextConstantArea(), kTextConstantImage, kTextConstantBytes), 0);
      ASSERT_EQ(sim::Pc().controlWordLoads.size(), loadsBefore + 1);
      EXPECT_EQ(sim::Pc().controlWordLoads.back(), c.loaded) << std::hex << c.controlWordAfterInit;
      EXPECT_EQ(NumericControlWord(), c.loaded);
      checked = true;
      // The lambda called StartUp and BeginRun itself, so it also has to restore the vectors.
      PutBackVectors();
    }));
    EXPECT_TRUE(checked);
  }
}

}  // namespace
