// The fatal-error message: its five pieces, where the console writer puts it
// (line end, wrapping, the window of lines 1 to 24), the pending numeric error
// that wins over the operation's own, and the exit code.
#include "frame/fatal_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/console_writer.h"
#include "frame/end_program.h"
#include "frame/run_state.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr uint8_t kMarkerAttribute = 0x1E;

struct Screen {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes;
};

Screen ReadScreen() {
  Screen screen;
  for (uint8_t row = 0; row < 25; ++row) {
    screen.rows.push_back(sim::ScreenRow(row));
    std::vector<uint8_t> attributes;
    for (uint8_t column = 0; column < sim::Pc().columns; ++column)
      attributes.push_back(sim::ScreenAttribute(row, column));
    screen.attributes.push_back(attributes);
  }
  return screen;
}

// Row r shows "ROW r" and dots, in an attribute of its own.
void FillMarkers() {
  for (uint8_t row = 0; row < 25; ++row) {
    std::string text = "ROW " + std::to_string(row);
    text += std::string(sim::Pc().columns - text.size(), '.');
    sim::FillScreenRow(row, text, kMarkerAttribute);
  }
}

// `text` written at (row, column) in attribute 7 over `screen`.
void Paint(Screen& screen, size_t row, size_t column, const std::string& text) {
  for (size_t at = 0; at < text.size(); ++at) {
    screen.rows[row][column + at] = text[at];
    screen.attributes[row][column + at] = 7;
  }
}

// Lines 2 to 24 move up; line 24 fills with blanks in attribute 7; line 25 stays.
void Scroll(Screen& screen) {
  for (size_t row = 0; row < 23; ++row) {
    screen.rows[row] = screen.rows[row + 1];
    screen.attributes[row] = screen.attributes[row + 1];
  }
  screen.rows[23] = std::string(80, ' ');
  screen.attributes[23] = std::vector<uint8_t>(80, 7);
}

void ExpectScreen(const Screen& expected, const std::string& label) {
  const Screen actual = ReadScreen();
  for (size_t row = 0; row < 25; ++row) {
    EXPECT_EQ(actual.rows[row], expected.rows[row]) << label << ", row " << row;
    EXPECT_EQ(actual.attributes[row], expected.attributes[row]) << label << ", attributes of row " << row;
  }
}

class FatalErrorTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    FillMarkers();
  }
};

// A read-only message file: opening it for record access is refused, error 75
// at place 27.
TEST_F(FatalErrorTest, MessageGoesOnTheLineBelowTheCursorAndTheCursorEndsAfterIt) {
  const std::string message = "Error 75  at pgm-ctr: 27 ";
  const struct {
    const char* label;
    uint8_t row, column;
    bool emptyLine;
    uint8_t messageRow;
    bool scrolls;
  } cases[] = {
      {"cursor within line 6", 5, 12, false, 6, false},
      {"cursor at column 80", 5, 79, false, 6, false},
      {"cursor at column 1 of an empty line", 10, 0, true, 11, false},
      {"cursor on line 23", 22, 40, false, 23, false},
      {"cursor on line 24", 23, 40, false, 23, true},
      {"cursor at column 1 of line 24", 23, 0, false, 23, true},
      {"cursor on line 25", 24, 40, false, 23, true},
  };
  for (const auto& c : cases) {
    SetUp();
    PutFile("MESSAGE", std::string(160, 'M'), true);
    if (c.emptyLine) sim::FillScreenRow(c.row, "", kMarkerAttribute);
    sim::Pc().cursor = {c.row, c.column, 0x0607};
    Screen expected = ReadScreen();
    if (c.scrolls) Scroll(expected);
    Paint(expected, c.messageRow, 0, message);

    EXPECT_TRUE(RunProgram()) << c.label;
    EXPECT_EQ(sim::Pc().exitCode, 75) << c.label;
    ExpectScreen(expected, c.label);
    ASSERT_FALSE(sim::Pc().cursorPlacements.empty()) << c.label;
    const sim::CursorPlacement last = sim::Pc().cursorPlacements.back();
    EXPECT_EQ(last.page, 0) << c.label;
    EXPECT_EQ(last.row, c.messageRow) << c.label;
    EXPECT_EQ(last.column, message.size()) << c.label;
  }
}

TEST_F(FatalErrorTest, MessageNamesTheErrorAndThePlaceInNumberForm) {
  const struct {
    uint16_t number;
    uint32_t place;
    const char* message;
  } cases[] = {
      {75, 27, "Error 75  at pgm-ctr: 27 "},
      {5, 0, "Error 5  at pgm-ctr: 0 "},
      {14, 100000, "Error 14  at pgm-ctr: 100000 "},
      {53, 4294967295u, "Error 53  at pgm-ctr: 4294967295 "},
  };
  for (const auto& c : cases) {
    SetUp();
    sim::Pc().cursor = {5, 12, 0x0607};
    EXPECT_TRUE(RunInRun([&] {
      SetPlace(c.place);
      RaiseError(c.number);
    }));
    EXPECT_EQ(sim::Pc().exitCode, c.number) << c.message;
    EXPECT_EQ(sim::ScreenRow(6).substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(gRun.error.currentError, 0) << c.message;
  }
}

// The active page of the text modes: B000h in mode 7, B800h otherwise, and the
// page's offset (mode 7 has eight 4 KB pages with an EGA or VGA monochrome monitor).
TEST_F(FatalErrorTest, MessageGoesIntoTheDisplayMemoryOfTheActivePage) {
  const std::string message = "Error 75  at pgm-ctr: 27 ";
  const struct {
    const char* label;
    uint8_t mode, page;
  } cases[] = {{"mode 7", 7, 0},
               {"mode 7, page 1", 7, 1},
               {"mode 7, page 7", 7, 7},
               {"mode 3, page 1", 3, 1},
               {"mode 2, page 3", 2, 3}};
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().videoMode = c.mode;
    sim::Pc().page = c.page;
    if (c.mode == 7 && c.page == 0) {  // a monochrome adapter: one page
      sim::Pc().combination = {false, 0};
      sim::Pc().ega = {false, false};
    }
    if (c.mode == 7 && c.page != 0) {  // a VGA with a monochrome monitor
      sim::Pc().combination = {true, 7};
      sim::Pc().ega = {true, true};
    }
    FillMarkers();
    const std::vector<uint8_t> colourBefore = sim::Pc().colourMemory;
    const std::vector<uint8_t> monochromeBefore = sim::Pc().monochromeMemory;
    PutFile("MESSAGE", "", true);
    sim::Pc().cursor = {5, 12, 0x0607};
    Screen expected = ReadScreen();
    Paint(expected, 6, 0, message);

    EXPECT_TRUE(RunProgram()) << c.label;
    ExpectScreen(expected, c.label);
    // Nothing outside the active page changed.
    const uint32_t pageStart = c.page * 0x1000u;
    const std::vector<uint8_t>& memory = c.mode == 7 ? sim::Pc().monochromeMemory : sim::Pc().colourMemory;
    const std::vector<uint8_t>& before = c.mode == 7 ? monochromeBefore : colourBefore;
    for (uint32_t at = 0; at < memory.size(); ++at) {
      if (at >= pageStart && at < pageStart + 4000) continue;
      ASSERT_EQ(memory[at], before[at]) << c.label << ", byte " << at;
    }
    EXPECT_EQ(c.mode == 7 ? sim::Pc().colourMemory : sim::Pc().monochromeMemory,
              c.mode == 7 ? colourBefore : monochromeBefore)
        << c.label;
    ASSERT_FALSE(sim::Pc().cursorPlacements.empty());
    EXPECT_EQ(sim::Pc().cursorPlacements.back().page, c.page) << c.label;
  }
}

// Graphics modes: BIOS function 09h for each character, in the mode's highest colour.
TEST_F(FatalErrorTest, GraphicsModesWriteThroughTheBiosInTheHighestColour) {
  const std::string message = "Error 75  at pgm-ctr: 27 ";
  const struct {
    uint8_t mode;
    uint8_t colour;
  } cases[] = {{4, 3},    {5, 3},     {6, 1},    {0x0D, 15}, {0x0E, 15},
               {0x0F, 3}, {0x10, 15}, {0x11, 1}, {0x12, 15}, {0x13, 255}};
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().videoMode = c.mode;
    const std::vector<uint8_t> colourBefore = sim::Pc().colourMemory;
    PutFile("MESSAGE", "", true);
    sim::Pc().cursor = {5, 12, 0x0607};
    EXPECT_TRUE(RunProgram());
    const std::vector<sim::GraphicsCharacter>& written = sim::Pc().graphicsCharacters;
    ASSERT_EQ(written.size(), message.size()) << "mode " << int{c.mode};
    for (size_t at = 0; at < written.size(); ++at) {
      EXPECT_EQ(written[at].character, static_cast<uint8_t>(message[at])) << "mode " << int{c.mode} << ", " << at;
      EXPECT_EQ(written[at].colour, c.colour) << "mode " << int{c.mode} << ", " << at;
      EXPECT_EQ(written[at].row, 6) << "mode " << int{c.mode} << ", " << at;
      EXPECT_EQ(written[at].column, at) << "mode " << int{c.mode} << ", " << at;
    }
    EXPECT_EQ(sim::Pc().colourMemory, colourBefore) << "mode " << int{c.mode};
    EXPECT_EQ(sim::Pc().exitCode, 75);
  }
}

TEST_F(FatalErrorTest, WritingWrapsAfterTheLastColumnAndEndProgramPutsTheCursorAfterTheLastCharacter) {
  const struct {
    const char* label;
    uint8_t mode, columns, row;
    bool scrolls;
    uint8_t secondRow;  // where the part after the wrap goes
  } cases[] = {
      {"from line 6", 3, 80, 5, false, 6},
      {"from line 24", 3, 80, 23, true, 23},
      {"from line 25", 3, 80, 24, true, 23},
      {"40 columns, from line 6", 1, 40, 5, false, 6},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().videoMode = c.mode;
    sim::Pc().columns = c.columns;
    FillMarkers();
    const uint8_t start = static_cast<uint8_t>(c.columns - 10);
    sim::Pc().cursor = {c.row, start, 0x0607};
    Screen expected = ReadScreen();
    Paint(expected, c.row, start, "ABCDEFGHIJ");
    if (c.scrolls) Scroll(expected);
    Paint(expected, c.secondRow, 0, "KLMNO");
    EXPECT_TRUE(RunInRun([] {
      ConsoleWrite("ABCDEFGHIJKLMNO", 15);
      EndProgram();
    }));
    ExpectScreen(expected, c.label);
    EXPECT_EQ(sim::Pc().exitCode, 0) << c.label;
    ASSERT_EQ(sim::Pc().cursorPlacements.size(), 1u) << c.label;
    EXPECT_EQ(sim::Pc().cursorPlacements.back().row, c.secondRow) << c.label;
    EXPECT_EQ(sim::Pc().cursorPlacements.back().column, 5) << c.label;
  }
}

// Snow avoidance on a colour graphics adapter: every load and store of display
// memory, the scroll's included, falls inside a horizontal retrace, however the
// interrupts of the simulated PC delay the program.
TEST_F(FatalErrorTest, EveryDisplayAccessWithSnowAvoidanceFallsInsideARetrace) {
  sim::Pc().combination = {false, 0};
  sim::Pc().ega = {false, false};
  sim::Pc().cursor = {24, 40, 0x0607};  // the message scrolls the window first
  PutFile("MESSAGE", "", true);
  EXPECT_TRUE(RunProgram());
  EXPECT_EQ(Row(23), "Error 75  at pgm-ctr: 27");
  const std::vector<sim::DisplayAccess>& accesses = sim::Pc().displayAccesses;
  ASSERT_EQ(accesses.size(), 2u * 23 * 80 + 80 + 25);  // the scroll's loads and stores, the blanks, the message
  for (size_t at = 0; at < accesses.size(); ++at) {
    ASSERT_TRUE(accesses[at].inRetrace) << "access " << at << (accesses[at].store ? ", a store" : ", a load");
    ASSERT_TRUE(accesses[at].interruptsOff) << "access " << at;
  }
  // Each access enables interrupts again after it, so that none waits for the
  // whole message, and they are enabled after the message.
  EXPECT_EQ(sim::Pc().disablesWhileDisabled, 0u);
  EXPECT_TRUE(sim::Pc().interruptsEnabled);
}

// A numeric exception during the open of the greeting file, which fails too: the
// pending numeric error is the one reported.
TEST_F(FatalErrorTest, PendingNumericErrorIsReportedInPlaceOfTheOperationsOwn) {
  const struct {
    const char* label;
    bool signal;
    uint16_t status, opcode;
    uint8_t exitCode;
    const char* message;
  } cases[] = {
      {"no exception", false, 0, 0, 75, "Error 75  at pgm-ctr: 145 "},
      {"overflow", true, 0x0008, 0x0009, 6, "Error 6  at pgm-ctr: 145 "},
      {"zero divide", true, 0x0004, 0x0036, 11, "Error 11  at pgm-ctr: 145 "},
      {"invalid FISTP m16", true, 0x0001, 0x071E, 6, "Error 6  at pgm-ctr: 145 "},
      {"precision only", true, 0x0020, 0x0009, 75, "Error 75  at pgm-ctr: 145 "},
  };
  for (const auto& c : cases) {
    SetUp();
    PutFile("MESSAGE", std::string(160, 'M'));
    sim::Pc().cursor = {5, 12, 0x0607};
    bool delivered = false;
    sim::Pc().beforeRequest = [&](uint32_t number) {
      const sim::FileRequestRecord& request = sim::Pc().requests.back();
      if (delivered || request.function != 0x3C || request.name != "HELLO.BB") return;
      delivered = true;
      if (c.signal) sim::SignalCoprocessor({0x0372, c.status, c.opcode});
      sim::Pc().faults.push_back(sim::Fault{number, sim::FaultKind::DosError, 5});
    };
    EXPECT_TRUE(RunProgram()) << c.label;
    EXPECT_TRUE(delivered) << c.label;
    const std::string expected = c.message;
    EXPECT_EQ(sim::ScreenRow(6).substr(0, expected.size()), expected) << c.label;
    EXPECT_EQ(sim::Pc().exitCode, c.exitCode) << c.label;
    EXPECT_EQ(gRun.error.pendingNumericError, 0) << c.label;
    EXPECT_EQ(gRun.error.currentError, 0) << c.label;
  }
}

TEST_F(FatalErrorTest, NumericUnitIsResetBeforeTheMessage) {
  size_t loadsBefore = 0;
  uint32_t initsBefore = 0;
  EXPECT_TRUE(RunInRun([&] {
    loadsBefore = sim::Pc().controlWordLoads.size();
    initsBefore = sim::Pc().coprocessorInits;
    sim::Pc().controlWord = 0x037F;
    RaiseError(75);
  }));
  EXPECT_EQ(sim::Pc().coprocessorInits, initsBefore + 1);
  ASSERT_EQ(sim::Pc().controlWordLoads.size(), loadsBefore + 1);
  EXPECT_EQ(sim::Pc().controlWordLoads.back(), 0x0372);
  EXPECT_EQ(sim::Pc().controlWord, 0x0372);
}

}  // namespace
