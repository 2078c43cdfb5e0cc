// pick against hello itself at the same frozen time, and odds against a count
// of the draws made from the rules of the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/message_tool/pick_output.h"
#include "tests/message_tool/tool_run.h"
#include "tests/support/note_model.h"
#include "tests/support/program_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;

// Record `number` of a message file as it stands (short or missing: fewer bytes).
std::string RecordOfFile(const std::filesystem::path& file, size_t number) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>((number - 1) * 80));
  std::string record(80, '\0');
  in.read(record.data(), 80);
  record.resize(static_cast<size_t>(in.gcount()));
  return record;
}

// Runs pick and hello at the same local time on the message file in
// `directory`, and compares what pick shows with the note hello writes.
void ExpectPickShowsTheNote(const e2e::TempDirectory& directory, const std::string& time) {
  const ToolResult pick = RunTool(directory.path(), {"pick", "message", time});
  ASSERT_EQ(pick.exitCode, 0) << pick.err;
  const PickLines lines = ParsePick(pick.out);

  const e2e::RunResult run = e2e::RunHello(directory.path(), e2e::RunOptions{}.At("2026-12-22 " + time + "0000"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string note = e2e::ReadFile(directory / "hello.bb");
  const size_t greetingEnd = note.find("\r\n");
  ASSERT_NE(greetingEnd, std::string::npos);
  const std::string noteRecord = note.substr(greetingEnd + 2, 80);

  EXPECT_EQ(lines.greeting, note.substr(0, greetingEnd));
  ASSERT_GE(lines.record, 1u);
  const std::string shownRecord = RecordOfFile(directory / "message", lines.record);
  std::string record = shownRecord;
  record.resize(80, '\0');  // a short last record is read with zero bytes after it
  EXPECT_EQ(record, noteRecord) << pick.out;
  const std::string trimmed = shownRecord.substr(0, shownRecord.find_last_not_of(' ') + 1);
  const std::string marker =
      shownRecord.size() < 80 ? " (short, " + std::to_string(shownRecord.size()) + " bytes)" : "";
  EXPECT_EQ(lines.listing, std::to_string(lines.record) + marker + ": " + trimmed + "\n");
  EXPECT_EQ(lines.heading.substr(0, time.size() + 13), time + ", tick count ");
}

struct PickCase {
  std::string time;  // HH:MM:SS.hh
};

class PickAgainstHello : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickAgainstHello, ShowsTheRecordAndGreetingOfTheNote) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  ExpectPickShowsTheNote(directory, GetParam().time);
}

// Every day period and its edges, seconds and hundredths that change the tick
// count, and the last tick of the day.
INSTANTIATE_TEST_SUITE_P(Times, PickAgainstHello,
                         ::testing::Values(PickCase{"00:00:00.00"}, PickCase{"02:59:59.99"}, PickCase{"03:00:00.00"},
                                           PickCase{"07:59:30.50"}, PickCase{"08:00:00.05"}, PickCase{"10:00:30.25"},
                                           PickCase{"14:59:59.00"}, PickCase{"15:00:00.11"}, PickCase{"16:45:12.34"},
                                           PickCase{"20:59:00.70"}, PickCase{"21:00:00.00"}, PickCase{"23:59:59.99"}),
                         [](const auto& test) {
                           std::string name = test.param.time;
                           for (char& c : name) c = (c == ':' || c == '.') ? '_' : c;
                           return "At" + name;
                         });

TEST(PickAgainstHello, TheTimesChooseDifferentRecords) {
  // The table above is only worth something if its times pick apart.
  const std::string contents = SevenAndAHalf();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", contents);
  std::vector<size_t> seen;
  for (const char* time : {"00:00:00.00", "02:59:59.99", "03:00:00.00", "07:59:30.50", "10:00:30.25", "16:45:12.34"}) {
    const size_t record = ParsePick(RunTool(directory.path(), {"pick", "message", time}).out).record;
    if (std::find(seen.begin(), seen.end(), record) == seen.end()) seen.push_back(record);
  }
  EXPECT_GE(seen.size(), 3u);
}

// Seconds without hundredths: no hundredths.
TEST(PickAgainstHello, SecondsWithoutHundredths) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  const ToolResult seconds = RunTool(directory.path(), {"pick", "message", "16:45:12"});
  EXPECT_EQ(seconds.exitCode, 0) << seconds.err;
  EXPECT_EQ(seconds.out, RunTool(directory.path(), {"pick", "message", "16:45:12.00"}).out);
}

// A time's hundredths count to the microsecond: at 10:00:00.53 the tick count
// has just reached 655,442, and a hundredth taken a microsecond longer would
// be past the next tick's start.
TEST(PickAgainstHello, HundredthsGiveTheirTickCount) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  const uint32_t ticks = note_model::TickCount(10, 0, 0, 530000);
  EXPECT_EQ(ticks, 655442u);
  const std::string expected = "10:00:00.53, tick count " + std::to_string(ticks) + ": ";
  const std::string heading = ParsePick(RunTool(directory.path(), {"pick", "message", "10:00:00.53"}).out).heading;
  EXPECT_EQ(heading.substr(0, expected.size()), expected);
}

// One digit after the point is tenths: ".5" is fifty hundredths.
TEST(PickAgainstHello, OneDigitOfHundredthsIsTenths) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  const ToolResult tenths = RunTool(directory.path(), {"pick", "message", "07:59:30.5"});
  EXPECT_EQ(tenths.exitCode, 0) << tenths.err;
  EXPECT_EQ(tenths.out.substr(0, 12), "07:59:30.50,");
  EXPECT_EQ(tenths.out, RunTool(directory.path(), {"pick", "message", "07:59:30.50"}).out);
}

TEST(PickAgainstHello, OnAFileOfMoreRecordsThanASingleCounts) {
  // 80 x 16,777,217 bytes: the record count rounds to 16,777,216 as a single.
  // The file is sparse and neither program reads more than one record of it.
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", "");
  std::filesystem::resize_file(directory / "message", uintmax_t{80} * 16777217);
  // The chosen record gets a text, so that the note shows it was that one.
  const std::string time = "12:34:56.78";
  const size_t chosen = ParsePick(RunTool(directory.path(), {"pick", "message", time}).out).record;
  ASSERT_GE(chosen, 1u);
  std::fstream file(directory / "message", std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>((chosen - 1) * 80));
  file << Record("Found among 16,777,217 records.");
  file.close();
  ExpectPickShowsTheNote(directory, time);
}

// Files too long for hello's 32-bit length: pick shows the message hello
// stops with, and hello does stop with it. The files are sparse.
TEST(PickAgainstHello, TooLongFilesStopHelloAsPickSays) {
  const struct {
    uint64_t lengthBytes;
    const char* message;  // "" for a file whose record hello reads
    const char* why;      // what pick says of the length
  } cases[] = {
      {(uint64_t{1} << 31) - 80, "", ""},
      {uint64_t{1} << 31, "Error 63  at pgm-ctr: 118 ", "2 GiB up to 4 GiB"},
      {(uint64_t{1} << 32) - 1, "Error 63  at pgm-ctr: 118 ", "2 GiB up to 4 GiB"},
      {uint64_t{1} << 32, "Error 75  at pgm-ctr: 27 ", "4 GiB or more"},
      {(uint64_t{1} << 32) + 80, "Error 75  at pgm-ctr: 27 ", "4 GiB or more"},
  };
  for (const auto& test : cases) {
    const e2e::TempDirectory directory;
    e2e::WriteFile(directory / "message", "");
    std::filesystem::resize_file(directory / "message", test.lengthBytes);
    const ToolResult pick = RunTool(directory.path(), {"pick", "message", "10:00"});
    EXPECT_EQ(pick.exitCode, 0);
    const e2e::RunResult hello = e2e::RunHello(directory.path(), e2e::RunOptions().At("2026-12-22 10:00:00"));
    if (test.message[0] == '\0') {
      EXPECT_NE(pick.out.find(": record "), std::string::npos) << pick.out;
      EXPECT_EQ(hello.exitCode, 0);
      continue;
    }
    EXPECT_NE(pick.out.find(std::string(test.why) + ": hello stops with \"" + test.message + "\""), std::string::npos)
        << test.lengthBytes << ": " << pick.out;
    EXPECT_NE(hello.err.find(test.message), std::string::npos) << test.lengthBytes << ": " << hello.err;
    EXPECT_EQ(hello.exitCode, std::stoi(test.message + 6));
    // odds refuses such a file, naming what hello stops with.
    const ToolResult odds = RunTool(directory.path(), {"odds", "message"});
    EXPECT_EQ(odds.exitCode, 1);
    EXPECT_NE(odds.err.find(std::string("hello stops with \"") + test.message + "\""), std::string::npos) << odds.err;
  }
}

// --ticks N shows the time of day that DOS's clock shows at tick N (the
// tick's start, its fraction of a hundredth dropped), and its greeting: the
// one HELLO.COM writes at that tick. The rows are the ticks on either side of
// each change of day period, where rounding up would give the later period.
struct TicksCase {
  uint32_t ticks;
  std::string time;
  std::string greeting;
};

class PickTicks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(PickTicks, ShowTheTimeAndGreetingOfDos) {
  const TicksCase& c = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one"));
  const ToolResult result = RunTool(directory.path(), {"pick", "--ticks", std::to_string(c.ticks), "message"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            c.time + ", tick count " + std::to_string(c.ticks) + ": record 1 of 1\n" + c.greeting + "\n1: one\n");
}

INSTANTIATE_TEST_SUITE_P(Ticks, PickTicks,
                         ::testing::Values(TicksCase{0, "00:00:00.00", "GOOD NIGHT ! :"},
                                           TicksCase{1, "00:00:00.05", "GOOD NIGHT ! :"},
                                           TicksCase{196630, "02:59:59.99", "GOOD NIGHT ! :"},
                                           TicksCase{196631, "03:00:00.05", "GOOD MORNING ! :"},
                                           TicksCase{524346, "07:59:59.96", "GOOD MORNING ! :"},
                                           TicksCase{524347, "08:00:00.01", "GOOD DAY ! :"},
                                           TicksCase{983150, "14:59:59.99", "GOOD DAY ! :"},
                                           TicksCase{983151, "15:00:00.05", "GOOD EVENING ! :"},
                                           TicksCase{1376410, "20:59:59.99", "GOOD EVENING ! :"},
                                           TicksCase{1376411, "21:00:00.05", "GOOD NIGHT ! :"},
                                           TicksCase{1573039, "23:59:59.94", "GOOD NIGHT ! :"}),
                         [](const auto& test) { return "Tick" + std::to_string(test.param.ticks); });

TEST(Pick, TicksChooseTheRecordOfTheirDraw) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one") + Record("two") + Record("three"));
  // Tick 1 gives s = 939,592,675 and record 2 of 3.
  EXPECT_EQ(RunTool(directory.path(), {"pick", "--ticks", "1", "message"}).out,
            "00:00:00.05, tick count 1: record 2 of 3\nGOOD NIGHT ! :\n2: two\n");
  EXPECT_EQ(RunTool(directory.path(), {"pick", "--ticks=1", "-"}, Record("one") + Record("two") + Record("three")).out,
            "00:00:00.05, tick count 1: record 2 of 3\nGOOD NIGHT ! :\n2: two\n");
}

// Without a time, pick takes the clock's time now: under a frozen clock, what
// pick shows for that time.
TEST(Pick, WithoutATimeTakesTheTimeNow) {
  if (e2e::FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  // Hundredths that the frozen clock holds exactly (a binary fraction).
  for (const char* time : {"07:59:30.50", "16:45:12.25"}) {
    const ToolResult now = RunTool(directory.path(), {"pick", "message"}, "",
                                   {"LD_PRELOAD=" + e2e::FakeTimeLibrary(), "ASAN_OPTIONS=verify_asan_link_order=0",
                                    "TZ=UTC", std::string("FAKETIME=2026-12-22 ") + time + "0000"});
    EXPECT_EQ(now.exitCode, 0) << now.err;
    EXPECT_EQ(now.out, RunTool(directory.path(), {"pick", "message", time}).out);
  }
}

// The last record, whole or short, as a pick draws it.
TEST(Pick, DrawsTheLastRecord) {
  const struct {
    std::string contents;
    uint64_t records;
    std::string listing;
  } cases[] = {
      {SevenAndAHalf(), 8, "8 (short, 12 bytes): Short eighth\n"},
      {Record("one") + Record("two") + Record("three"), 3, "3: three\n"},
      {Record("one") + "x", 2, "2 (short, 1 byte): x\n"},
  };
  for (const auto& test : cases) {
    const float count = note_model::RecordCount(test.contents.size());
    uint32_t ticks = 0;
    while (ticks < 1573040 && note_model::RecordNumber(note_model::Draw(ticks), count) != test.records) ++ticks;
    ASSERT_LT(ticks, 1573040u);
    const e2e::TempDirectory directory;
    e2e::WriteFile(directory / "message", test.contents);
    const ToolResult pick = RunTool(directory.path(), {"pick", "--ticks", std::to_string(ticks), "message"});
    const PickLines lines = ParsePick(pick.out);
    EXPECT_EQ(lines.record, test.records) << pick.out;
    EXPECT_EQ(lines.listing, test.listing);
  }
}

// An empty file holds no record: its draw is record 1, which hello reads as
// 80 zero bytes.
TEST(Pick, OfAnEmptyFileShowsNoRecord) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", "");
  EXPECT_EQ(RunTool(directory.path(), {"pick", "message", "21:00"}).out,
            "21:00:00.00, tick count 1376410: record 1 of 0\nGOOD NIGHT ! :\n1 (none: the note gets 80 zero bytes):\n");
}

// A read of the record that answers fewer bytes than asked is read on.
TEST(Pick, ReadsOnAfterAShortRead) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", SevenAndAHalf());
  const ToolResult whole = RunTool(directory.path(), {"pick", "message", "16:45"});
  const ToolResult shortened = RunTool(directory.path(), {"pick", "message", "16:45"}, "",
                                       {"LD_PRELOAD=" HELLO_FAULT_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0",
                                        "FAULT_FUNCTION=pread", "FAULT_CALL=1", "FAULT_ERRNO=0", "FAULT_ANSWER=7"});
  EXPECT_EQ(shortened.exitCode, 0) << shortened.err;
  EXPECT_EQ(shortened.out, whole.out);
  EXPECT_NE(whole.out.find(": Message number "), std::string::npos) << whole.out;
}

// Tick counts of the day per record, from the model of the note.
std::vector<uint32_t> ModelCounts(uint64_t fileLength, size_t records) {
  std::vector<uint32_t> counts(records, 0);
  const float count = note_model::RecordCount(fileLength);
  for (uint32_t ticks = 0; ticks < 1573040; ++ticks) {
    ++counts[static_cast<size_t>(note_model::RecordNumber(note_model::Draw(ticks), count) - 1)];
  }
  return counts;
}

struct OddsCase {
  std::string name;
  std::string contents;
  size_t records;
};

class Odds : public ::testing::TestWithParam<OddsCase> {};

TEST_P(Odds, CountsEveryTickOfTheDay) {
  const OddsCase& c = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", c.contents);
  const std::vector<uint32_t> counts = ModelCounts(c.contents.size(), c.records);

  const ToolResult result = RunTool(directory.path(), {"odds", "--all", "message"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  size_t fewest = 0;
  size_t most = 0;
  std::string perRecord;
  for (size_t index = 0; index < counts.size(); ++index) {
    if (counts[index] < counts[fewest]) fewest = index;
    if (counts[index] > counts[most]) most = index;
    perRecord += "record " + std::to_string(index + 1) + ": " + std::to_string(counts[index]) + "\n";
  }
  EXPECT_EQ(result.out, "records: " + std::to_string(c.records) +
                            "\ntick counts of a day: 1573040\nrecords that can come up: " + std::to_string(c.records) +
                            "\nfewest tick counts for one record: " + std::to_string(counts[fewest]) + " (record " +
                            std::to_string(fewest + 1) + ")\nmost tick counts for one record: " +
                            std::to_string(counts[most]) + " (record " + std::to_string(most + 1) + ")\n" + perRecord);
}

// One record takes every tick; 100 bytes is a record and a quarter, whose
// second record is chosen exactly when s >= 1,717,986,919; three records share
// the day about evenly.
INSTANTIATE_TEST_SUITE_P(SmallFiles, Odds,
                         ::testing::Values(OddsCase{"OneRecord", Record("one"), 1},
                                           OddsCase{"ARecordAndAQuarter", Record("one") + std::string(20, 'q'), 2},
                                           OddsCase{"ThreeRecords", Record("a") + Record("b") + Record("c"), 3}),
                         [](const auto& test) { return test.param.name; });

// Records that tie for the fewest or the most tick counts: the first of them
// is named. Each file is the first of 2 to 200 records where that count is
// shared, by the model of the note.
TEST(Odds, NamesTheFirstOfRecordsThatTie) {
  const struct {
    const char* line;
    bool most;
  } cases[] = {{"fewest tick counts for one record: ", false}, {"most tick counts for one record: ", true}};
  for (const auto& test : cases) {
    size_t records = 2;
    std::vector<uint32_t> counts;
    std::vector<uint32_t>::iterator first;
    for (; records <= 200; ++records) {
      counts = ModelCounts(records * 80, records);
      first =
          test.most ? std::max_element(counts.begin(), counts.end()) : std::min_element(counts.begin(), counts.end());
      if (std::count(counts.begin(), counts.end(), *first) > 1) break;
    }
    ASSERT_LE(records, 200u) << test.line;
    const e2e::TempDirectory directory;
    std::string contents;
    for (size_t index = 0; index < records; ++index) contents += Record(std::to_string(index));
    const ToolResult result = RunTool(directory.path(), {"odds", "-"}, contents);
    EXPECT_NE(result.out.find(test.line + std::to_string(*first) + " (record " +
                              std::to_string(first - counts.begin() + 1) + ")\n"),
              std::string::npos)
        << result.out;
  }
}

// Memory that runs out is said as such, with exit 1: odds --all of a file of
// 26,000,000 records (sparse) with an address space too small for their
// counts. An emulator and the sanitizers take address space of their own.
TEST(Odds, OutOfMemoryIsNamed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
  if (e2e::CommandFor(HELLO_MESSAGE_PROGRAM, "").words.size() > 1) GTEST_SKIP() << "an emulator runs the tool";
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", "");
  std::filesystem::resize_file(directory / "message", uintmax_t{80} * 26000000);
  ToolSetup setup;
  setup.memoryBytes = 96L << 20;
  const ToolResult result = RunTool(directory.path(), {"odds", "--all", "message"}, "", {}, setup);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: out of memory\n");
  EXPECT_EQ(result.out, "");
#endif
}

// An empty file holds no record: the record its draws choose is none of its own.
TEST(Odds, OfAnEmptyFileNoRecordComesUp) {
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", "");
  const ToolResult result = RunTool(directory.path(), {"odds", "--all", "message"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "records: 0\ntick counts of a day: 1573040\nrecords that can come up: 0\n");
}

TEST(Odds, ARecordAndAQuarterAsPickShowsIt) {
  // The model's counts for 100 bytes, checked against the rule itself, and
  // pick agreeing tick by tick at the ticks where the choice changes.
  uint32_t second = 0;
  for (uint32_t ticks = 0; ticks < 1573040; ++ticks) second += note_model::Draw(ticks) >= 1717986919u ? 1u : 0u;
  EXPECT_EQ(ModelCounts(100, 2)[1], second);

  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", Record("one") + std::string(20, 'q'));
  int checked = 0;
  for (uint32_t ticks = 0; ticks < 1573040 && checked < 6; ++ticks) {
    const bool changes = (note_model::Draw(ticks) >= 1717986919u) != (note_model::Draw(ticks + 1) >= 1717986919u);
    if (!changes) continue;
    for (const uint32_t at : {ticks, ticks + 1}) {
      const size_t expected = note_model::Draw(at) >= 1717986919u ? 2 : 1;
      EXPECT_EQ(ParsePick(RunTool(directory.path(), {"pick", "--ticks", std::to_string(at), "message"}).out).record,
                expected)
          << "tick " << at;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 6);
}

}  // namespace
}  // namespace message_tool_test
