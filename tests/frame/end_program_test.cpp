// The way out: what StartUp saves and sets up, and how EndProgram puts the
// machine back (speaker, timer, palette, cursor, video mode, vectors).
#include "frame/end_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/fatal_error.h"
#include "tests/support/sim_fixture.h"

namespace {

const std::vector<uint8_t> kColourPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                             0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
const std::vector<uint8_t> kMonochromePalette = {0x00, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x00,
                                                 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x00};

class EndProgramTest : public SimTest {};

// Mode 7 with neither VGA nor EGA answering: a monochrome adapter.
void UseMonochromeAdapter() {
  sim::Pc().videoMode = 7;
  sim::Pc().combination = {false, 0};
  sim::Pc().ega = {false, false};
}

bool RunAndEnd() {
  return SimTest::RunInRun([] { EndProgram(); });
}

TEST_F(EndProgramTest, CursorIsHiddenWhileRunningAndItsNormalisedShapeSetLast) {
  const struct {
    uint8_t mode;
    uint16_t read;
    uint16_t kept;
  } cases[] = {
      {7, 0x0607, 0x0B0C}, {7, 0x2607, 0x2B0C}, {7, 0x0B0C, 0x0B0C}, {7, 0x0D0E, 0x0D0E},
      {3, 0x0607, 0x0607}, {3, 0x0067, 0x0607}, {2, 0x0067, 0x0607}, {3, 0x2067, 0x2607},
      {3, 0x2607, 0x2607}, {3, 0x0B0C, 0x0B0C}, {3, 0x0007, 0x0007}, {3, 0x0106, 0x0106},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    if (c.mode == 7) UseMonochromeAdapter();
    sim::Pc().videoMode = c.mode;
    sim::Pc().cursor.shape = c.read;
    EXPECT_TRUE(RunAndEnd());
    const std::vector<uint16_t>& shapes = sim::Pc().cursorShapes;
    ASSERT_EQ(shapes.size(), 2u) << "mode " << int{c.mode} << ", " << std::hex << c.read;
    EXPECT_EQ(shapes.front(), c.kept | 0x2000) << "mode " << int{c.mode} << ", " << std::hex << c.read;
    EXPECT_EQ(shapes.back(), c.kept) << "mode " << int{c.mode} << ", " << std::hex << c.read;
  }
}

TEST_F(EndProgramTest, PaletteIsLoadedAtStartAndAgainAtTheEndOnEgaAndVga) {
  const struct {
    const char* label;
    platform::DisplayCombination combination;
    platform::EgaInfo ega;
    uint8_t mode;
    bool hercules;
    std::vector<std::vector<uint8_t>> loads;
  } cases[] = {
      {"VGA colour", {true, 8}, {true, false}, 3, false, {kColourPalette, kColourPalette}},
      {"VGA monochrome", {true, 7}, {true, true}, 7, false, {kColourPalette, kColourPalette}},
      {"EGA colour", {false, 0}, {true, false}, 3, false, {kColourPalette, kColourPalette}},
      {"EGA monochrome", {false, 0}, {true, true}, 7, false, {kMonochromePalette, kMonochromePalette}},
      {"CGA", {false, 0}, {false, false}, 3, false, {}},
      {"monochrome", {false, 0}, {false, false}, 7, false, {}},
      {"Hercules", {false, 0}, {false, false}, 7, true, {}},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().combination = c.combination;
    sim::Pc().ega = c.ega;
    sim::Pc().videoMode = c.mode;
    sim::Pc().herculesStatusToggles = c.hercules;
    size_t loadsAtStart = 0;
    EXPECT_TRUE(RunInRun([&] {
      loadsAtStart = sim::Pc().paletteLoads.size();
      EndProgram();
    }));
    EXPECT_EQ(loadsAtStart, c.loads.size() / 2) << c.label;
    EXPECT_EQ(sim::Pc().paletteLoads, c.loads) << c.label;
  }
}

// Speaker off and timer channel 0 at its standard rate, at start and at the end;
// the timer vector set back through DOS.
TEST_F(EndProgramTest, SpeakerTimerAndTimerVectorArePutBack) {
  const platform::FarPointer timerAtStart{0x0777, 0x0B00};
  sim::Pc().vectors[0x08] = timerAtStart;
  sim::Pc().systemControlPort = 0x4F;
  std::vector<sim::PortWrite> atStart;
  EXPECT_TRUE(RunInRun([&] {
    atStart = sim::Pc().portWrites;
    EXPECT_TRUE(sim::Pc().dosVectorSets.empty());
    sim::Pc().vectors[0x08] = platform::FarPointer{0x0100, 0x0D00};  // someone else's since
    sim::Pc().systemControlPort = 0x33;                              // the speaker on again
    EndProgram();
  }));
  const auto expectWrites = [](const std::vector<sim::PortWrite>& writes, uint8_t speakerOff, const char* when) {
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {{0x61, speakerOff},
                                                                {0x43, 0x36},
                                                                {0x40, 0x00},
                                                                {0x40, 0x00}};
    ASSERT_EQ(writes.size(), expected.size()) << when;
    for (size_t at = 0; at < expected.size(); ++at) {
      EXPECT_EQ(writes[at].port, expected[at].first) << when << ", write " << at;
      EXPECT_EQ(writes[at].value, expected[at].second) << when << ", write " << at;
    }
  };
  expectWrites(atStart, 0x4C, "at start");
  expectWrites(std::vector<sim::PortWrite>(sim::Pc().portWrites.begin() + static_cast<std::ptrdiff_t>(atStart.size()),
                                           sim::Pc().portWrites.end()),
               0x30, "at the end");
  EXPECT_EQ(sim::Pc().dosVectorSets, std::vector<uint8_t>{0x08});
  EXPECT_EQ(sim::Pc().vectors[0x08], timerAtStart);
}

TEST_F(EndProgramTest, EveryVectorTakenOverIsPutBackOnEveryWayOut) {
  const struct {
    const char* label;
    bool messageReadOnly;
    uint8_t dosMajor;
    uint8_t exitCode;
  } cases[] = {
      {"a normal run", false, 5, 0},
      {"a fatal error", true, 5, 75},
      {"a failed start-up check", false, 2, 1},  // DOS 2.0 with too little memory
      {"a failed start-up check under DOS 1.x", false, 1, 0},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().dosVersion = {c.dosMajor, 0};
    if (c.exitCode == 1) sim::Pc().memoryBytes = 37056;
    PutFile("MESSAGE", std::string(80, 'M'), c.messageReadOnly);
    EXPECT_TRUE(RunProgram()) << c.label;
    EXPECT_EQ(sim::Pc().exitCode, c.exitCode) << c.label;
    for (int number = 0; number < 256; ++number) {
      const uint8_t vector = static_cast<uint8_t>(number);
      EXPECT_EQ(sim::Pc().vectors[vector], sim::OriginalVector(vector)) << c.label << ", vector " << number;
    }
    // The table is changed with interrupts disabled, and they are enabled again
    // after each change and at the end.
    EXPECT_EQ(sim::Pc().vectorWritesWithInterruptsOn, 0u) << c.label;
    EXPECT_EQ(sim::Pc().disablesWhileDisabled, 0u) << c.label;
    EXPECT_TRUE(sim::Pc().interruptsEnabled) << c.label;
  }
}

// DOS's Ctrl-C exit: with break checking on, a Ctrl-C found at a DOS request
// ends the process through interrupt 23h, and DOS puts back only 22h to 24h.
// The program keeps break checking off while its vectors are taken over, so a
// Ctrl-C at any request of a run, a failing one too, leaves the run to its own
// end, every vector as it was and break checking as it was found, under the
// first DOS that has break checking (2.0) as under 5.0.
TEST_F(EndProgramTest, ACtrlCAtAnyRequestLeavesTheRunToItsEndAndEveryVectorBack) {
  const struct {
    platform::DosVersion dos;
    bool breakChecking;  // as the run finds it
  } machines[] = {{{2, 0}, true}, {{2, 0}, false}, {{5, 0}, true}, {{5, 0}, false}};
  for (const auto& machine : machines) {
    for (const bool readOnly : {false, true}) {
      sim::ResetPc();
      sim::Pc().dosVersion = machine.dos;
      PutFile("MESSAGE", std::string(80, 'M'), readOnly);
      ASSERT_TRUE(RunProgram());
      const uint32_t requests = static_cast<uint32_t>(sim::Pc().requests.size());
      for (uint32_t request = 1; request <= requests; ++request) {
        sim::ResetPc();
        sim::Pc().dosVersion = machine.dos;
        sim::Pc().breakChecking = machine.breakChecking;
        PutFile("MESSAGE", std::string(80, 'M'), readOnly);
        sim::Pc().beforeRequest = [request](uint32_t number) {
          if (number == request) sim::Pc().ctrlCWaiting = true;
        };
        const std::string label =
            "DOS " + std::to_string(machine.dos.major) + "." + std::to_string(machine.dos.minor) + ", break checking " +
            (machine.breakChecking ? "on, " : "off, ") +
            (readOnly ? "a fatal error, Ctrl-C at request " : "a normal run, Ctrl-C at request ") +
            std::to_string(request);
        EXPECT_TRUE(RunProgram()) << label;
        EXPECT_EQ(sim::Pc().termination, sim::Termination::Function4C) << label;
        EXPECT_EQ(sim::Pc().exitCode, readOnly ? 75 : 0) << label;
        EXPECT_TRUE(sim::Pc().ctrlCWaiting) << label;  // still in the keyboard buffer
        EXPECT_EQ(sim::Pc().breakChecking, machine.breakChecking) << label;
        for (int number = 0; number < 256; ++number) {
          const uint8_t vector = static_cast<uint8_t>(number);
          EXPECT_EQ(sim::Pc().vectors[vector], sim::OriginalVector(vector)) << label << ", vector " << number;
        }
      }
    }
  }
}

TEST_F(EndProgramTest, HandlersAreInstalledWhileTheProgramRuns) {
  using platform::Vector;
  const platform::FarPointer previousKeyboard{0x0104, 0x0C00};
  sim::Pc().vectors[0x09] = previousKeyboard;
  EXPECT_FALSE(RunInRun([] {
    for (const Vector vector :
         {Vector::DivideFault, Vector::NonMaskable, Vector::OverflowTrap, Vector::Keyboard, Vector::CriticalError}) {
      EXPECT_EQ(sim::Pc().vectors[static_cast<uint8_t>(vector)], platform::HandlerAddress(vector))
          << "vector " << int{static_cast<uint8_t>(vector)};
    }
    EXPECT_EQ(sim::Pc().vectors[0x08], sim::OriginalVector(0x08));
  }));
  EXPECT_EQ(sim::Pc().vectors[0x09], previousKeyboard);
}

TEST_F(EndProgramTest, VideoModeIsSetOnlyWhenItChanged) {
  const struct {
    const char* label;
    uint8_t startMode;
    int changeTo;  // -1: unchanged
    std::vector<uint8_t> modesSet;
  } cases[] = {
      {"mode 3 unchanged", 3, -1, {}},
      {"mode 7 unchanged", 7, -1, {}},
      {"mode 3 changed to 6", 3, 6, {3}},
      {"mode 7 changed to 3", 7, 3, {7}},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    if (c.startMode == 7) UseMonochromeAdapter();
    sim::Pc().videoMode = c.startMode;
    EXPECT_TRUE(RunInRun([&] {
      if (c.changeTo >= 0) sim::Pc().videoMode = static_cast<uint8_t>(c.changeTo);
      EndProgram();
    }));
    EXPECT_EQ(sim::Pc().modesSet, c.modesSet) << c.label;
  }
}

// The cursor goes on the saved page, right after the last character written.
TEST_F(EndProgramTest, CursorIsPlacedOnTheSavedPageAfterTheLastCharacter) {
  sim::Pc().page = 2;
  sim::Pc().cursor = {7, 30, 0x0607};
  EXPECT_TRUE(RunInRun([] {
    sim::Pc().page = 0;  // the page changed while running
    SetPlace(27);
    RaiseError(75);
  }));
  ASSERT_EQ(sim::Pc().cursorPlacements.size(), 1u);
  EXPECT_EQ(sim::Pc().cursorPlacements[0].page, 2);
  EXPECT_EQ(sim::Pc().cursorPlacements[0].row, 8);
  EXPECT_EQ(sim::Pc().cursorPlacements[0].column, 25);
}

}  // namespace
