// The machine profile: the display adapter, with the Hercules check.
#include "frame/machine_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sim_fixture.h"

namespace {

// Checks which display adapter IdentifyDisplayAdapter reports for a simulated PC. Each row resets
// the PC, sets its video answers and compares the adapters by name. The first test covers the
// order in which the sources are consulted, the second the counting of status reads that separates
// Hercules from plain monochrome.
class MachineProfileTest : public SimTest {};

// Names make a failed comparison readable. The switch has no default, so a compiler can warn when
// an enumerator is added without a name.
const char* AdapterName(DisplayAdapter adapter) {
  switch (adapter) {
    case DisplayAdapter::Monochrome: return "monochrome";
    case DisplayAdapter::ColourGraphics: return "colour graphics";
    case DisplayAdapter::EnhancedColour: return "EGA colour";
    case DisplayAdapter::EnhancedMonochrome: return "EGA monochrome";
    case DisplayAdapter::VideoGraphicsArray: return "VGA";
    case DisplayAdapter::Hercules: return "Hercules";
  }
  return "?";
}

// A supported 1Ah with code 7 or 8 settles on VGA; with 1Ah unsupported, its code is ignored even
// if it is 8. Next, an EGA reported by 12h is colour or monochrome by its flag. Only then does the
// mode decide, and toggling matters in mode 7 alone: in mode 3 it still gives colour graphics.
TEST_F(MachineProfileTest, AdapterIsFoundThroughVideoFunctions1AhAnd12hThenTheMode) {
  const struct {
    platform::DisplayCombination combination;
    platform::EgaInfo ega;
    uint8_t mode;
    bool herculesToggles;
    DisplayAdapter expected;
  } cases[] = {
      {{true, 8}, {true, false}, 3, false, DisplayAdapter::VideoGraphicsArray},
      {{true, 7}, {true, true}, 7, true, DisplayAdapter::VideoGraphicsArray},
      {{true, 4}, {true, false}, 3, false, DisplayAdapter::EnhancedColour},
      {{true, 5}, {true, true}, 7, false, DisplayAdapter::EnhancedMonochrome},
      {{false, 8}, {true, false}, 3, false, DisplayAdapter::EnhancedColour},
      {{false, 8}, {true, true}, 7, true, DisplayAdapter::EnhancedMonochrome},
      {{false, 0}, {false, false}, 7, true, DisplayAdapter::Hercules},
      {{false, 0}, {false, false}, 7, false, DisplayAdapter::Monochrome},
      {{true, 1}, {false, false}, 7, false, DisplayAdapter::Monochrome},
      {{false, 0}, {false, false}, 3, true, DisplayAdapter::ColourGraphics},
      {{true, 2}, {false, false}, 2, false, DisplayAdapter::ColourGraphics},
  };
  for (const auto& c : cases) {
    // The reset must come first, or it would wipe the row's settings.
    sim::ResetPc();
    sim::Pc().combination = c.combination;
    sim::Pc().ega = c.ega;
    sim::Pc().videoMode = c.mode;
    sim::Pc().herculesStatusToggles = c.herculesToggles;
    EXPECT_STREQ(AdapterName(IdentifyDisplayAdapter()), AdapterName(c.expected))
        << "1Ah " << c.combination.supported << "/" << int{c.combination.activeCode} << ", 12h " << c.ega.present << "/"
        << c.ega.monochrome << ", mode " << int{c.mode} << ", toggles " << c.herculesToggles;
  }
}

// Hercules: within 32,768 reads, bit 7 of port 3BAh differs ten times from its
// value at the first read.
TEST_F(MachineProfileTest, HerculesNeedsTenReadsThatDifferFromTheFirst) {
  // The simulated port goes on returning the last reading once the list is used up; the row with
  // only 00h and 80h relies on this to reach ten.
  auto firstThen = [](uint8_t first, std::vector<uint8_t> later) {
    later.insert(later.begin(), first);
    return later;
  };
  const struct {
    const char* label;
    std::vector<uint8_t> readings;
    DisplayAdapter expected;
  } cases[] = {
      {"bit 7 steady", {0x7F}, DisplayAdapter::Monochrome},
      {"other bits changing do not count", firstThen(0x00, std::vector<uint8_t>(40, 0x7F)), DisplayAdapter::Monochrome},
      {"nine reads differ, then back to the first value",
       firstThen(0x00,
                 [] {
                   std::vector<uint8_t> later(9, 0x80);
                   // Going back to the first value keeps the count at nine; otherwise the repeated
                   // 80h would supply a tenth.
                   later.push_back(0x00);
                   return later;
                 }()),
       DisplayAdapter::Monochrome},
      {"ten reads differ, not in a row",
       firstThen(0x80, {0x00, 0x80, 0x00, 0x80, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}),
       DisplayAdapter::Hercules},
      {"set after the first read and then steady", firstThen(0x00, {0x80}), DisplayAdapter::Hercules},
      {"ten differing reads after 30,000 steady ones",
       [] {
         // The ten differing reads end near read 30,010, inside the limit of 32,768.
         std::vector<uint8_t> readings(30000, 0x80);
         for (int read = 0; read < 10; ++read) readings.push_back(0x00);
         readings.push_back(0x80);
         return readings;
       }(),
       DisplayAdapter::Hercules},
      {"ten differing reads only after 33,000 steady ones",
       [] {
         // Here the limit is reached while the port is still steady, so the differing reads are
         // never seen.
         std::vector<uint8_t> readings(33000, 0x80);
         for (int read = 0; read < 10; ++read) readings.push_back(0x00);
         readings.push_back(0x80);
         return readings;
       }(),
       DisplayAdapter::Monochrome},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    // No 1Ah, no EGA and mode 7 leave only the choice between Monochrome and Hercules.
    sim::Pc().combination = {false, 0};
    sim::Pc().ega = {false, false};
    sim::Pc().videoMode = 7;
    sim::Pc().monochromeStatusReadings = c.readings;
    EXPECT_STREQ(AdapterName(IdentifyDisplayAdapter()), AdapterName(c.expected)) << c.label;
    // 32,769 is the first read plus the 32,768 compared with it, so a steady port cannot hold the
    // check up forever.
    EXPECT_LE(sim::Pc().herculesStatusReads, 32769u) << c.label;
  }
}

}  // namespace
