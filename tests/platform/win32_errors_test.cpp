// The Windows backend's error table, through the program's own translation: the
// error number that each Win32 code of a failed file request comes to.
#include <gtest/gtest.h>

#include "channels/file_service.h"
#include "frame/run_state.h"
#include "platform/windows/win32_errors.h"

namespace {

struct Win32Case {
  uint32_t code;
  uint16_t errorNumber;
  bool critical;  // reported through the critical-error handler
};

void PrintTo(const Win32Case& example, std::ostream* out) { *out << "Win32 code " << example.code; }

class Win32Error : public ::testing::TestWithParam<Win32Case> {};

TEST_P(Win32Error, BecomesItsErrorNumber) {
  const Win32Case& example = GetParam();
  gRun.error = ErrorState{};
  const platform::FileReply reply = platform::Win32Failure(example.code);
  EXPECT_TRUE(reply.failed);
  EXPECT_EQ(gRun.error.criticalErrorRecorded, example.critical);
  const uint16_t number = gRun.error.criticalErrorRecorded ? TranslateCriticalError(gRun.error.criticalErrorCode)
                                                           : TranslateDosError(reply.errorCode);
  EXPECT_EQ(number, example.errorNumber);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Win32Error,
    ::testing::Values(
        // DOS's own codes, passed on.
        Win32Case{1, 51, false}, Win32Case{2, 53, false}, Win32Case{3, 76, false}, Win32Case{4, 67, false},
        Win32Case{5, 75, false}, Win32Case{6, 51, false}, Win32Case{8, 7, false}, Win32Case{12, 51, false},
        Win32Case{15, 53, false}, Win32Case{16, 75, false}, Win32Case{17, 74, false}, Win32Case{18, 53, false},
        // The critical errors 0 to 12.
        Win32Case{19, 70, true}, Win32Case{20, 57, true}, Win32Case{21, 71, true}, Win32Case{22, 51, true},
        Win32Case{23, 72, true}, Win32Case{25, 72, true}, Win32Case{27, 72, true}, Win32Case{28, 27, true},
        Win32Case{29, 72, true}, Win32Case{30, 72, true}, Win32Case{31, 57, true},
        // Sharing and lock violations, a full disk outside a write, a path
        // through something that is not a directory.
        Win32Case{32, 75, false}, Win32Case{33, 75, false}, Win32Case{39, 75, false}, Win32Case{112, 75, false},
        Win32Case{267, 76, false},
        // Codes DOS has no word for.
        Win32Case{34, 51, false}, Win32Case{38, 51, false}, Win32Case{87, 51, false}, Win32Case{111, 51, false},
        Win32Case{113, 51, false}, Win32Case{266, 51, false}, Win32Case{268, 51, false},
        Win32Case{0xC0000005u, 51, false}),
    [](const ::testing::TestParamInfo<Win32Case>& test) { return "Code" + std::to_string(test.param.code); });

TEST(Win32DiskFull, OnlyTheTwoFullDiskCodes) {
  for (uint32_t code = 0; code < 1000; ++code) {
    EXPECT_EQ(platform::IsDiskFull(code), code == 39 || code == 112) << code;
  }
}

}  // namespace
