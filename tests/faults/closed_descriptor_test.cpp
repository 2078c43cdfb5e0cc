// The program started with standard descriptors closed.
#include <errno.h>
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/fault_oracle.h"
#include "tests/faults/sweep_run.h"

namespace faults {
namespace {

// Standard descriptors closed when the program starts (the preloaded library
// holds none, unlike libfaketime): the message file gets descriptor 0, which is
// a handle like any other, and with 0, 1 and 2 closed the note gets one of them
// too. The run is the run with all three open.
struct ClosedCase {
  const char* name;
  Holdings before;
  std::vector<int> closed;
};

void PrintTo(const ClosedCase& example, std::ostream* out) { *out << example.name; }

class DescriptorsClosed : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(DescriptorsClosed, ChangeNothingInTheRun) {
  const ClosedCase& example = GetParam();
  Scratch scratch;
  const Outcome normal = scratch.Run(example.before, std::nullopt);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  ASSERT_TRUE(NoteIn(normal.after));
  ASSERT_TRUE(IsCompleteNote(*NoteIn(normal.after), example.before.empty() ? kZeroRecord : kThreeRecords));
  const Outcome run = scratch.Run(example.before, std::nullopt, {}, example.closed);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.after, normal.after);
}

INSTANTIATE_TEST_SUITE_P(AtStart, DescriptorsClosed,
                         ::testing::Values(ClosedCase{"StandardInput", {{"message", kRecords}}, {0}},
                                           ClosedCase{"AllThreeStandard", {{"message", kRecords}}, {0, 1, 2}},
                                           ClosedCase{"AllThreeStandardWithoutMessageFile", {}, {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<ClosedCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace faults
