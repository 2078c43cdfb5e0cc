// The lookup of the two settings in the environment block, and what the settings
// change: the coprocessor decision and snow avoidance.
#include "frame/environment_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/console_writer.h"
#include "frame/numeric_unit.h"
#include "tests/support/sim_fixture.h"

namespace {

// Fills the simulated PC's environment block with chosen entries and checks which Setting the
// lookup gives: for one name, for two names in one call, and for raw blocks with unusual ends. The
// tables for one and two names write the name as a placeholder that Substitute fills in, so that
// the same patterns serve both names. The last two tests go a level higher: they set an entry
// beside a machine's own answers, start a run through the fixture, and check the coprocessor
// decision and the display writes. The simulated PC is shared state, so these two reset it for
// each case and describe the machine before the run starts.
class EnvironmentLookupTest : public SimTest {};

// The tests compare these words rather than the enum values, so that a failed check prints "yes"
// or "missing" and not a bare number.
const char* SettingName(Setting setting) {
  switch (setting) {
    case Setting::Yes: return "yes";
    case Setting::No: return "no";
    case Setting::Missing: return "missing";
  }
  return "?";
}

// "@" stands for the name looked up.
struct LookupCase {
  // In the order they take in the block, which matters because the first exact match decides. An
  // empty list is an environment without entries.
  std::vector<std::string> entries;
  Setting expected;
};

// Replaces each "@" and copies the rest: "X@=Y" for "87" becomes "X87=Y". A pattern without "@",
// such as the PATH entry, comes back unchanged.
std::string Substitute(const std::string& pattern, const std::string& name) {
  std::string entry;
  for (char c : pattern) {
    if (c == '@') entry += name;
    else entry.push_back(c);
  }
  return entry;
}

TEST_F(EnvironmentLookupTest, FirstEntryNamedExactlyDecidesByTheCharacterAfterEqualsOrBlank) {
  // An exact match ends the search even when its value means nothing: "@=NO" before "@=Y" gives
  // Missing, not Yes. Only T, Y and F in either case count, and only directly after the separator,
  // so "@= Y" is Missing too.
  const LookupCase cases[] = {
      {{"@=Y"}, Setting::Yes},
      {{"@=y"}, Setting::Yes},
      {{"@=YES"}, Setting::Yes},
      {{"@=T"}, Setting::Yes},
      {{"@=true"}, Setting::Yes},
      {{"@=F"}, Setting::No},
      {{"@=f"}, Setting::No},
      {{"@=FALSE"}, Setting::No},
      {{"@=NO"}, Setting::Missing},
      {{"@=N"}, Setting::Missing},
      {{"@=1"}, Setting::Missing},
      {{"@= Y"}, Setting::Missing},
      {{"@="}, Setting::Missing},
      {{"@ Y"}, Setting::Yes},
      {{"@ f"}, Setting::No},
      {{"@"}, Setting::Missing},
      {{"@0=Y"}, Setting::Missing},
      {{"X@=Y"}, Setting::Missing},
      {{}, Setting::Missing},
      {{"PATH=C:\\DOS", "PROMPT=$P$G", "@=Y"}, Setting::Yes},
      {{"@=F", "@=Y"}, Setting::No},
      {{"@=Y", "@=F"}, Setting::Yes},
      {{"@", "@=Y"}, Setting::Missing},
      {{"@=NO", "@=Y"}, Setting::Missing},
      {{"@0=F", "X@=F", "@=Y"}, Setting::Yes},
  };
  for (const char* name : {"87", "CGASNOWCHK"}) {
    for (const LookupCase& c : cases) {
      std::vector<std::string> entries;
      std::string shown;
      for (const std::string& pattern : c.entries) {
        entries.push_back(Substitute(pattern, name));
        // The brackets show in a failure message where each entry ends, blanks included.
        shown += "[" + entries.back() + "]";
      }
      sim::SetEnvironment(entries);
      EXPECT_STREQ(SettingName(LookUpSetting(name)), SettingName(c.expected)) << name << " in " << shown;
    }
  }
}

// Both names looked up together: every case for "87" beside every case for
// "CGASNOWCHK", the entries of one before the other's, after them and taking
// turns; each name's answer is the one it has alone. Entries that begin like
// the other name ("8", "C") or with a character that differs from a name's
// first only in its two top bits are among them.
TEST_F(EnvironmentLookupTest, TwoNamesTogetherAnswerAsEachAlone) {
  // The last case relies on character codes: "x" (78h) and "8" (38h) share their low six bits, as
  // do 83h and "C" (43h). A lookup that sorts entries by those bits must still compare the whole
  // first character.
  const LookupCase cases[] = {
      {{"@=Y"}, Setting::Yes},
      {{"@ f"}, Setting::No},
      {{"@"}, Setting::Missing},
      {{}, Setting::Missing},
      {{"@=NO", "@=Y"}, Setting::Missing},
      {{"@0=F", "X@=F", "@=Y"}, Setting::Yes},
      {{"8=Y", "C=Y", "87C=Y", "CGA=Y", "@=F", "@=Y"}, Setting::No},
      {{"x7=Y", "xGASNOWCHK=Y", "\x83GASNOWCHK=Y", "@=Y"}, Setting::Yes},  // first characters alike in their low bits
  };
  enum class Order { CoprocessorFirst, SnowFirst, TakingTurns };
  for (const LookupCase& coprocessor : cases) {
    for (const LookupCase& snow : cases) {
      for (const Order order : {Order::CoprocessorFirst, Order::SnowFirst, Order::TakingTurns}) {
        std::vector<std::string> a, b, entries;
        for (const std::string& pattern : coprocessor.entries) a.push_back(Substitute(pattern, "87"));
        for (const std::string& pattern : snow.entries) b.push_back(Substitute(pattern, "CGASNOWCHK"));
        // After the swap `a` holds the snow entries, so the one append below serves both orders.
        // The expectations stay tied to the names, not to `a` and `b`.
        if (order == Order::SnowFirst) std::swap(a, b);
        if (order == Order::TakingTurns) {
          // Runs to the end of the longer list. With three entries in `a` and one in `b` the
          // result is a0, b0, a1, a2, so each name's own entries keep their order.
          for (size_t at = 0; at < a.size() || at < b.size(); ++at) {
            if (at < a.size()) entries.push_back(a[at]);
            if (at < b.size()) entries.push_back(b[at]);
          }
        } else {
          entries = a;
          entries.insert(entries.end(), b.begin(), b.end());
        }
        std::string shown;
        for (const std::string& entry : entries) shown += "[" + entry + "]";
        sim::SetEnvironment(entries);
        const SettingPair settings = LookUpSettings("87", "CGASNOWCHK");
        EXPECT_STREQ(SettingName(settings.first), SettingName(coprocessor.expected)) << "87 in " << shown;
        EXPECT_STREQ(SettingName(settings.second), SettingName(snow.expected)) << "CGASNOWCHK in " << shown;
      }
    }
  }
}

// An entry in another case is passed over, not taken as a match without an answer: in the last
// case the lower-case F is skipped and the Y after it decides.
TEST_F(EnvironmentLookupTest, NameCaseCounts) {
  const LookupCase cases[] = {
      {{"cgasnowchk=Y"}, Setting::Missing},
      {{"CgaSnowChk=Y"}, Setting::Missing},
      {{"cgasnowchk=F", "CGASNOWCHK=Y"}, Setting::Yes},
  };
  for (const LookupCase& c : cases) {
    sim::SetEnvironment(c.entries);
    EXPECT_STREQ(SettingName(LookUpSetting("CGASNOWCHK")), SettingName(c.expected)) << c.entries.front();
  }
}

// clang-format off
TEST_F(EnvironmentLookupTest, LookupStopsAtTheEndOfTheBlock) {
  const struct {
    // The bytes exactly as the lookup gets them. The explicit lengths are needed because a string
    // made from a literal alone would stop at its first NUL; "PATH=X", a NUL and "87=y" make 6 + 1
    // + 4 = 11.
    std::string block;
    Setting expected;
  } cases[] = {
      {std::string("87", 2), Setting::Missing},
      {std::string("87=", 3), Setting::Missing},
      {std::string("PATH=X\0" "87=y", 11), Setting::Yes},
      {std::string("PATH=X\0\0" "87=Y\0\0", 14), Setting::Missing},  // after the closing entry
      {std::string(), Setting::Missing},
      {std::string(1, '\0'), Setting::Missing},
      {std::string("87=Y\0", 5), Setting::Yes},  // no closing entry
      {std::string("8", 1), Setting::Missing},
      // Entries far longer than the part of them that is looked at.
      {"LS_COLORS=" + std::string(3000, 'x') + std::string("\0" "87=F\0\0", 7), Setting::No},
      {"87" + std::string(3000, ' ') + std::string("\0\0", 2), Setting::Missing},
      {"87 y" + std::string(3000, 'x') + std::string("\0\0", 2), Setting::Yes},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Stored directly, not through SetEnvironment, so that a block without its closing NULs stays
    // that way.
    sim::Pc().environment = c.block;
    EXPECT_STREQ(SettingName(LookUpSetting("87")), SettingName(c.expected)) << c.block.size() << " bytes";
  }
}

// The setting "87" against the machine's own answer: the equipment word on an
// 80286 or later, the probe on an 8086.
TEST_F(EnvironmentLookupTest, CoprocessorSettingOverridesTheMachine) {
  const struct {
    const char* entry;
    platform::ProcessorClass processor;
    // Matters only on the 8086 rows: 00h means a coprocessor answered, FFh that none did.
    uint8_t probeLowByte;
    // Bit 1 reports the coprocessor: 0022h has it set, 0020h has it clear. On the 8086 rows
    // without a setting this word contradicts the probe, which shows that the probe decides there.
    uint16_t equipmentWord;
    bool present;
  } cases[] = {
      {"87=F", platform::ProcessorClass::I80286OrLater, 0x00, 0x0022, false},
      {"87=F", platform::ProcessorClass::I8086, 0x00, 0x0022, false},
      {"87=Y", platform::ProcessorClass::I80286OrLater, 0x00, 0x0020, true},
      {"87=Y", platform::ProcessorClass::I8086, 0xFF, 0x0020, true},
      {"87=NO", platform::ProcessorClass::I80286OrLater, 0x00, 0x0022, true},
      {"87=NO", platform::ProcessorClass::I80286OrLater, 0x00, 0x0020, false},
      {"PATH=C:\\", platform::ProcessorClass::I8086, 0x00, 0x0020, true},
      {"PATH=C:\\", platform::ProcessorClass::I8086, 0xFF, 0x0022, false},
  };
  for (const auto& c : cases) {
    // Comes first, since it would undo the case's settings, and so that the counts checked below
    // are this case's own.
    sim::ResetPc();
    sim::SetEnvironment({c.entry});
    sim::Pc().processor = c.processor;
    sim::Pc().coprocessorProbeLowByte = c.probeLowByte;
    sim::Pc().equipmentWord = c.equipmentWord;
    // The empty body leaves start-up to do the work. The result is false because the body returns
    // without ending the program.
    EXPECT_FALSE(RunInRun([] {}));
    const bool is8086 = c.processor == platform::ProcessorClass::I8086;
    const std::string label = std::string(c.entry) + (is8086 ? " on an 8086" : " on an 80286") + ", equipment " +
                              std::to_string(c.equipmentWord) + ", probe " + std::to_string(c.probeLowByte);
    EXPECT_EQ(CoprocessorPresent(), c.present) << label;
    // With no coprocessor nothing is initialised or loaded, at start-up or by BeginRun.
    EXPECT_EQ(sim::Pc().coprocessorInits != 0, c.present) << label;
    EXPECT_EQ(sim::Pc().controlWordLoads.empty(), !c.present) << label;
  }
}

// Snow avoidance: each display store waits for a retrace and is made with
// interrupts off, in modes 2 and 3 only.
TEST_F(EnvironmentLookupTest, SnowSettingOverridesTheAdapter) {
  const platform::DisplayCombination vga{true, 8}, none{false, 0};
  const platform::EgaInfo noEga{false, false}, ega{true, false};
  const struct {
    const char* label;
    const char* entry;
    platform::DisplayCombination combination;
    platform::EgaInfo ega;
    uint8_t mode;
    uint8_t columns;
    // Without a usable setting only the CGA avoids snow, and only in modes 2 and 3.
    // "CGASNOWCHK=OFF" is no usable setting, as its value begins with O, so the CGA row keeps
    // avoiding snow.
    bool avoidsSnow;
  } cases[] = {
      {"VGA mode 3", "PATH=C:\\", vga, ega, 3, 80, false},
      {"VGA mode 3", "CGASNOWCHK=Y", vga, ega, 3, 80, true},
      {"EGA mode 2", "CGASNOWCHK T", none, ega, 2, 80, true},
      {"CGA mode 3", "PATH=C:\\", none, noEga, 3, 80, true},
      {"CGA mode 2", "PATH=C:\\", none, noEga, 2, 80, true},
      {"CGA mode 3", "CGASNOWCHK=F", none, noEga, 3, 80, false},
      {"CGA mode 3", "cgasnowchk=F", none, noEga, 3, 80, true},
      {"CGA mode 3", "CGASNOWCHK=OFF", none, noEga, 3, 80, true},
      {"CGA mode 1", "PATH=C:\\", none, noEga, 1, 40, false},
      {"CGA mode 1", "CGASNOWCHK=Y", none, noEga, 1, 40, false},
      {"monochrome mode 7", "CGASNOWCHK=Y", none, noEga, 7, 80, false},
  };
  for (const auto& c : cases) {
    sim::ResetPc();
    sim::Pc().videoMode = c.mode;
    sim::Pc().columns = c.columns;
    sim::Pc().combination = c.combination;
    sim::Pc().ega = c.ega;
    sim::SetEnvironment({c.entry});
    uint32_t storesBefore = 0, retraceReadsBefore = 0;
    EXPECT_FALSE(RunInRun([&] {
      // Taken inside the run, after start-up, so that the differences below cover the four
      // characters alone.
      storesBefore = sim::Pc().displayStores;
      retraceReadsBefore = sim::Pc().retraceStatusReads;
      ConsoleWrite("SNOW", 4);
    }));
    const std::string label = std::string(c.label) + " with " + c.entry;
    // One store for each character of "SNOW". The next check compares with the same 4, so a wrong
    // count ends the test here.
    ASSERT_EQ(sim::Pc().displayStores - storesBefore, 4u) << label;
    // This count has no starting value taken off, so it also requires that start-up makes no
    // display store with interrupts off.
    EXPECT_EQ(sim::Pc().storesWithInterruptsOff, c.avoidsSnow ? 4u : 0u) << label;
    EXPECT_EQ(sim::Pc().retraceStatusReads != retraceReadsBefore, c.avoidsSnow) << label;
    EXPECT_TRUE(sim::Pc().interruptsEnabled) << label;
  }
}

}  // namespace
