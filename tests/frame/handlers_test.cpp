// The interrupt handlers as the machine delivers the interrupts: numeric
// exceptions (INT 2), critical errors (INT 24h), the keyboard (INT 9), the divide
// fault (INT 0) and the overflow trap (INT 4).
#include "frame/handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/fatal_error.h"
#include "frame/run_state.h"
#include "tests/support/sim_fixture.h"

namespace {

// Raises simulated interrupts and checks what the handlers record, absorb or hand to the handler
// that was there before. A test sets up the simulated PC, raises the interrupt inside RunInRun,
// then compares gRun.error with the PC's records of chained handlers, port writes and coprocessor
// resets. RunInRun is expected to return false when its body runs to the end, and true in the last
// test, where the interrupt ends the program. Because gRun and sim::Pc() are shared state, the
// table-driven tests call SetUp again for each row.
const platform::FarPointer kPreviousNmi{0x0ABC, 0x0C12};
const platform::FarPointer kPreviousKeyboard{0x0104, 0x0C00};

class HandlersTest : public SimTest {
 protected:
  // The vectors are planted before a run starts, so these are the addresses the handlers find as
  // their predecessors. They differ from each other, which lets a test tell which one an interrupt
  // was chained to.
  void SetUp() override {
    SimTest::SetUp();
    sim::Pc().vectors[0x02] = kPreviousNmi;
    sim::Pc().vectors[0x09] = kPreviousKeyboard;
  }
};

// 11-bit opcodes: the low three bits of the escape byte (D8h to DFh), then ModR/M.
constexpr uint16_t Opcode(uint8_t escape, uint8_t mod, uint8_t reg, uint8_t rm) {
  // For example, DBh with mod 0, reg 2, rm 6 gives 300h | 10h | 06h = 316h. The literals 01FAh and
  // 06D9h in the table below have the same form, for the byte pairs D9 FA and DE D9.
  return static_cast<uint16_t>(((escape - 0xD8) << 8) | (mod << 6) | (reg << 3) | rm);
}

// An invalid operation is sorted by its opcode: integer stores of 16 or 32 bits to memory give 6,
// divisions give 11 and the rest 5. Both mod and reg matter, since DBh with reg 2 is a store only
// in its memory form. Zero divide gives 11 and overflow gives 6 whatever the opcode is. Precision
// and condition bits change nothing: 4721h still has bit 0 set and counts as invalid.
TEST_F(HandlersTest, NumericExceptionRecordsTheErrorOfItsKind) {
  constexpr uint16_t kInvalid = 0x0001, kZeroDivide = 0x0004, kOverflow = 0x0008;
  const struct {
    const char* label;
    uint16_t status;
    uint16_t opcode;
    uint16_t number;
  } cases[] = {
      {"invalid FIST m32", kInvalid, Opcode(0xDB, 0, 2, 6), 6},
      {"invalid FISTP m32", kInvalid, Opcode(0xDB, 2, 3, 7), 6},
      {"invalid FIST m16", kInvalid, Opcode(0xDF, 1, 2, 4), 6},
      {"invalid FISTP m16", kInvalid, Opcode(0xDF, 0, 3, 6), 6},
      {"invalid FISTP m64", kInvalid, Opcode(0xDF, 0, 7, 6), 5},
      {"invalid DB /1 memory form", kInvalid, Opcode(0xDB, 0, 1, 6), 5},
      {"invalid FSTP m80", kInvalid, Opcode(0xDB, 0, 7, 6), 5},
      {"invalid FST m64", kInvalid, Opcode(0xDD, 0, 2, 6), 5},
      {"invalid DB register form, reg 2", kInvalid, Opcode(0xDB, 3, 2, 1), 5},
      {"invalid DF register form, reg 3", kInvalid, Opcode(0xDF, 3, 3, 1), 5},
      {"invalid FDIV m32", kInvalid, Opcode(0xD8, 0, 6, 6), 11},
      {"invalid FDIVR m32", kInvalid, Opcode(0xD8, 1, 7, 6), 11},
      {"invalid FDIV ST,ST(i)", kInvalid, Opcode(0xD8, 3, 6, 1), 11},
      {"invalid FDIVR ST,ST(i)", kInvalid, Opcode(0xD8, 3, 7, 2), 11},
      {"invalid FIDIV m32", kInvalid, Opcode(0xDA, 0, 6, 6), 11},
      {"invalid FIDIVR m32", kInvalid, Opcode(0xDA, 2, 7, 6), 11},
      {"invalid FDIV m64", kInvalid, Opcode(0xDC, 0, 6, 6), 11},
      {"invalid FDIVR m64", kInvalid, Opcode(0xDC, 0, 7, 6), 11},
      {"invalid FDIV ST(i),ST", kInvalid, Opcode(0xDC, 3, 7, 1), 11},
      {"invalid FDIVR ST(i),ST", kInvalid, Opcode(0xDC, 3, 6, 1), 11},
      {"invalid FIDIV m16", kInvalid, Opcode(0xDE, 0, 6, 6), 11},
      {"invalid FIDIVR m16", kInvalid, Opcode(0xDE, 1, 7, 6), 11},
      {"invalid FDIVP", kInvalid, Opcode(0xDE, 3, 7, 1), 11},
      {"invalid FDIVRP", kInvalid, Opcode(0xDE, 3, 6, 1), 11},
      {"invalid FADD m32", kInvalid, Opcode(0xD8, 0, 0, 6), 5},
      {"invalid FMUL m64", kInvalid, Opcode(0xDC, 0, 1, 6), 5},
      {"invalid FSUBP", kInvalid, Opcode(0xDE, 3, 5, 1), 5},
      {"invalid FSQRT", kInvalid, 0x01FA, 5},
      {"invalid FCOMPP", kInvalid, 0x06D9, 5},
      {"invalid with condition codes and precision", 0x4721, Opcode(0xD8, 0, 0, 6), 5},
      {"zero divide FDIV", kZeroDivide, Opcode(0xD8, 0, 6, 6), 11},
      {"zero divide FIST", kZeroDivide, Opcode(0xDB, 0, 2, 6), 11},
      {"zero divide FADD", kZeroDivide | 0x0020, Opcode(0xD8, 0, 0, 6), 11},
      {"overflow FMUL", kOverflow, Opcode(0xD8, 0, 1, 6), 6},
      {"overflow FDIV", kOverflow, Opcode(0xD8, 0, 6, 6), 6},
      {"overflow and precision", kOverflow | 0x0020, Opcode(0xD9, 0, 3, 6), 6},
  };
  for (const auto& c : cases) {
    // Each row needs a machine without history, as the chained list must be empty and a pending
    // error left by the row before would block the new one.
    SetUp();
    uint32_t initsBefore = 0;
    EXPECT_FALSE(RunInRun([&] {
      // Read inside the run, just before the signal, so that resets made while the run was
      // starting are not counted.
      initsBefore = sim::Pc().coprocessorInits;
      // The low six bits of control word 0372h are 110010b: denormal, underflow and precision are
      // masked, while invalid, zero divide and overflow can interrupt.
      sim::SignalCoprocessor({0x0372, c.status, c.opcode});
    }));
    EXPECT_EQ(gRun.error.pendingNumericError, c.number) << c.label;
    // The handler only leaves the number pending; it must not raise the error itself in the middle
    // of an interrupt.
    EXPECT_EQ(gRun.error.currentError, 0) << c.label;
    EXPECT_TRUE(sim::Pc().chained.empty()) << c.label;
    EXPECT_EQ(sim::Pc().coprocessorInits, initsBefore + 1) << c.label;
    ASSERT_FALSE(sim::Pc().controlWordLoads.empty()) << c.label;
    // Resetting the coprocessor also resets its control word, so the handler has to load the
    // interrupted program's word again afterwards.
    EXPECT_EQ(sim::Pc().controlWordLoads.back(), 0x0372) << c.label;
  }
}

TEST_F(HandlersTest, FirstPendingNumericErrorStaysAndLaterOnesAreDropped) {
  uint32_t initsBefore = 0;
  EXPECT_FALSE(RunInRun([&] {
    initsBefore = sim::Pc().coprocessorInits;
    sim::SignalCoprocessor({0x0372, 0x0004, Opcode(0xD8, 0, 6, 6)});  // 11
    sim::SignalCoprocessor({0x0372, 0x0008, Opcode(0xD8, 0, 1, 6)});  // would be 6
    sim::SignalCoprocessor({0x0372, 0x0001, Opcode(0xD8, 0, 0, 6)});  // would be 5
    // The number from the first signal must outlive two later ones of other kinds; dropping their
    // numbers does not excuse the handler from resetting the unit.
    EXPECT_EQ(gRun.error.pendingNumericError, 11);
  }));
  EXPECT_EQ(sim::Pc().coprocessorInits, initsBefore + 3);  // each one resets the unit
}

// Without invalid, zero divide or overflow the NMI is not the coprocessor's: it
// goes to the handler that was there before, and nothing else happens.
TEST_F(HandlersTest, NonNumericNmiIsPassedOn) {
  // None of these has bit 0, 2 or 3 set. B832h is the mixed case: its low six bits are 110010b,
  // just the masked exceptions, and the high bits must not be mistaken for an error.
  for (const uint16_t status : std::vector<uint16_t>{0x0000, 0x0002, 0x0010, 0x0020, 0x0040, 0x0080, 0xB832}) {
    SetUp();
    uint32_t initsBefore = 0;
    size_t loadsBefore = 0;
    EXPECT_FALSE(RunInRun([&] {
      initsBefore = sim::Pc().coprocessorInits;
      loadsBefore = sim::Pc().controlWordLoads.size();
      // The opcode is a division on purpose: with no qualifying status bit, it must not produce
      // error 11 by itself.
      sim::SignalCoprocessor({0x0372, status, Opcode(0xD8, 0, 6, 6)});
      EXPECT_EQ(sim::Pc().coprocessorInits, initsBefore) << "status " << status;
      EXPECT_EQ(sim::Pc().controlWordLoads.size(), loadsBefore) << "status " << status;
    }));
    EXPECT_EQ(gRun.error.pendingNumericError, 0) << "status " << status;
    ASSERT_EQ(sim::Pc().chained.size(), 1u) << "status " << status;
    EXPECT_EQ(sim::Pc().chained[0], kPreviousNmi) << "status " << status;
  }
}

// Only code & 0Fh survives, so 00A7h is kept as 7 and 8010h as 0. The returned 0 is the INT 24h
// answer for ignore.
TEST_F(HandlersTest, CriticalErrorIsAnsweredWithIgnoreAndItsLowFourBitsKept) {
  const struct {
    uint16_t code;
    uint8_t kept;
  } cases[] = {{0x0000, 0}, {0x0002, 2}, {0x000C, 12}, {0x000F, 15}, {0x001F, 15}, {0x00A7, 7}, {0x8010, 0}};
  for (const auto& c : cases) {
    SetUp();
    EXPECT_FALSE(RunInRun([&] {
      EXPECT_EQ(CriticalErrorHandler(c.code), 0) << c.code;
      EXPECT_EQ(gRun.error.criticalErrorCode, c.kept) << c.code;
      // A kept code of 0 is a valid result, so this separate flag is what tells it from no
      // critical error at all.
      EXPECT_TRUE(gRun.error.criticalErrorRecorded) << c.code;
    }));
  }
}

TEST_F(HandlersTest, CriticalErrorDuringAFileRequestReachesTheHandler) {
  // Queued before the run, so the handler is reached through the file request and not by a direct
  // call. Code 1Bh must come out as 0Bh.
  sim::Pc().faults.push_back(sim::Fault{1, sim::FaultKind::CriticalError, 0x1B});
  EXPECT_FALSE(RunInRun([] {
    platform::CreateFile("X.TXT", 0);
    EXPECT_TRUE(gRun.error.criticalErrorRecorded);
    EXPECT_EQ(gRun.error.criticalErrorCode, 0x0B);
  }));
  EXPECT_TRUE(sim::Pc().passedOn.empty());
}

// A key is absorbed when its scan code is 46h and, of the four shift flags, Ctrl alone is set. The
// lock and insert flags are ignored: F4h & 0Fh is still 04h. The release code C6h is 46h with bit
// 7 set and does not count.
TEST_F(HandlersTest, CtrlBreakIsAbsorbedAndEveryOtherKeyPassedOn) {
  constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
  constexpr uint8_t kLocksAndInsert = 0x10 | 0x20 | 0x40 | 0x80;
  const struct {
    const char* label;
    uint8_t scanCode, flags;
    bool absorbed;
  } cases[] = {
      {"Ctrl+Break", 0x46, kCtrl, true},
      {"Ctrl+Break with the locks on", 0x46, kCtrl | kLocksAndInsert, true},
      {"Scroll Lock", 0x46, 0, false},
      {"Ctrl+Right Shift+Break", 0x46, kCtrl | kRightShift, false},
      {"Ctrl+Left Shift+Break", 0x46, kCtrl | kLeftShift, false},
      {"Ctrl+Alt+Break", 0x46, kCtrl | kAlt, false},
      {"Shift+Scroll Lock", 0x46, kLeftShift, false},
      {"Alt+Scroll Lock", 0x46, kAlt, false},
      {"Break released with Ctrl", 0xC6, kCtrl, false},
      {"Ctrl+C", 0x2E, kCtrl, false},
      {"Ctrl released", 0x9D, kCtrl, false},
      {"A", 0x1E, 0, false},
      {"A released", 0x9E, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    size_t writesBefore = 0;
    std::vector<sim::PortWrite> writes;
    EXPECT_FALSE(RunInRun([&] {
      sim::Pc().systemControlPort = 0x4C;
      writesBefore = sim::Pc().portWrites.size();
      sim::PressKey(c.scanCode, c.flags);
      // Copied before the run ends, so that port writes made while it closes down cannot join
      // those of the key press.
      writes.assign(sim::Pc().portWrites.begin() + static_cast<std::ptrdiff_t>(writesBefore),
                    sim::Pc().portWrites.end());
      EXPECT_EQ(gRun.error.breakRequest != 0, c.absorbed) << c.label;
    }));
    if (c.absorbed) {
      EXPECT_TRUE(sim::Pc().chained.empty()) << c.label;
      // An absorbed key never reaches the previous handler, so this one must do the hardware's
      // part in order: pulse bit 7 of port 61h (4Ch, CCh, 4Ch) to acknowledge the keyboard, then
      // send end of interrupt to port 20h. Without these, further keys would be held up.
      ASSERT_EQ(writes.size(), 3u) << c.label;
      EXPECT_EQ(writes[0].port, 0x61) << c.label;
      EXPECT_EQ(writes[0].value, 0xCC) << c.label;
      EXPECT_EQ(writes[1].port, 0x61) << c.label;
      EXPECT_EQ(writes[1].value, 0x4C) << c.label;
      EXPECT_EQ(writes[2].port, 0x20) << c.label;
      EXPECT_EQ(writes[2].value, 0x20) << c.label;
    } else {
      // For a key passed on, the previous handler does the acknowledging, so a write here would do
      // it twice.
      EXPECT_TRUE(writes.empty()) << c.label;
      ASSERT_EQ(sim::Pc().chained.size(), 1u) << c.label;
      EXPECT_EQ(sim::Pc().chained[0], kPreviousKeyboard) << c.label;
    }
  }
}

TEST_F(HandlersTest, DivideFaultAndOverflowTrapEndTheProgramWithTheirErrors) {
  const struct {
    uint8_t interrupt;
    uint8_t number;
    const char* message;
  } cases[] = {{0x00, 11, "Error 11  at pgm-ctr: 40 "}, {0x04, 6, "Error 6  at pgm-ctr: 40 "}};
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().cursor = {5, 0, 0x0607};
    EXPECT_TRUE(RunInRun([&] {
      // The place set here is the 40 expected in the message.
      SetPlace(40);
      sim::DeliverInterrupt(c.interrupt);
    }));
    EXPECT_EQ(sim::Pc().exitCode, c.number) << c.message;
    EXPECT_EQ(sim::ScreenRow(6).substr(0, std::string(c.message).size()), c.message);
    // Every vector must be back when the program has ended, or a later interrupt would jump into
    // memory it no longer owns. The counter is an int because a uint8_t would wrap from 255 to 0
    // and the loop would not end.
    for (int number = 0; number < 256; ++number) {
      const uint8_t vector = static_cast<uint8_t>(number);
      EXPECT_EQ(sim::Pc().vectors[vector], vector == 0x02   ? kPreviousNmi
                                           : vector == 0x09 ? kPreviousKeyboard
                                                            : sim::OriginalVector(vector))
          << c.message << ", vector " << number;
    }
    EXPECT_TRUE(sim::Pc().passedOn.empty()) << c.message;
  }
}

}  // namespace
