// FileServiceCall and both translation tables, every row, through the simulated PC.
#include "channels/file_service.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"
#include "tests/support/error_tables.h"
#include "tests/support/sim_fixture.h"

namespace {

class FileServiceTest : public SimTest {};

// Plants one fault on the first request of a freshly reset PC and answers the error number of the
// open. Requests count from 1, so the open must be the run's first request. MESSAGE exists
// beforehand, so a non-zero number comes from the fault and not from a missing file.
uint16_t NumberForFault(sim::FaultKind kind, uint8_t code) {
  sim::ResetPc();
  uint16_t number = 0;
  sim::Pc().faults.push_back(sim::Fault{1, kind, code});
  SimTest::PutFile("MESSAGE", "");
  SimTest::RunInRun([&number] {
    const FileOutcome outcome = FileServiceCall(OpenRequest("MESSAGE", 2));
    number = outcome.errorNumber;
  });
  return number;
}

TEST_F(FileServiceTest, EveryDosErrorCodeTranslates) {
  // DOS code: 0 .. 18, then codes above 18 count as 0.
  for (uint8_t code = 0; code <= 18; ++code) {
    EXPECT_EQ(NumberForFault(sim::FaultKind::DosError, code), expected::kDosErrorNumbers[code])
        << "DOS code " << int{code};
  }
  // 19 is the first code past the loop's last, and 83 lies far beyond it.
  EXPECT_EQ(NumberForFault(sim::FaultKind::DosError, 19), 51);
  EXPECT_EQ(NumberForFault(sim::FaultKind::DosError, 83), 51);
}

TEST_F(FileServiceTest, EveryCriticalErrorCodeTranslatesEvenWhenDosReportsSuccess) {
  for (uint8_t code = 0; code <= 15; ++code) {
    EXPECT_EQ(NumberForFault(sim::FaultKind::CriticalError, code), expected::kCriticalErrorNumbers[code])
        << "critical code " << int{code};
  }
}

TEST_F(FileServiceTest, ACriticalErrorOfAnEarlierRequestDoesNotCarryOver) {
  PutFile("MESSAGE", "x");
  sim::Pc().faults.push_back(sim::Fault{1, sim::FaultKind::CriticalError, 2});
  uint16_t first = 0, second = 0;
  RunInRun([&] {
    const uint32_t base = static_cast<uint32_t>(sim::Pc().requests.size());
    // Only here is the count of requests already made known, so the fault planted above gets its
    // final number now. With none made, the first open is request 1 and meets the fault, while the
    // second is request 2 and meets none.
    sim::Pc().faults.back().request = base + 1;
    first = FileServiceCall(OpenRequest("MESSAGE", 0)).errorNumber;
    second = FileServiceCall(OpenRequest("MESSAGE", 0)).errorNumber;
  });
  EXPECT_EQ(first, 71);
  EXPECT_EQ(second, 0);
}

TEST_F(FileServiceTest, ASuccessfulRequestAnswersItsValue) {
  PutFile("MESSAGE", "0123456789");
  FileOutcome outcome;
  RunInRun([&outcome] {
    const uint16_t handle = static_cast<uint16_t>(FileServiceCall(OpenRequest("MESSAGE", 0)).value);
    // Method 2 counts from the end of the file, so a move by 0 answers the file's length, here 10.
    outcome = FileServiceCall(MoveRequest(handle, 2, 0));
  });
  EXPECT_EQ(outcome.errorNumber, 0);
  EXPECT_EQ(outcome.value, 10u);
}

}  // namespace
