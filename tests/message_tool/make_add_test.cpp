// make and add: text in, the exact bytes of the records out, and every refusal
// leaving nothing written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/program_run.h"
#include "tests/message_tool/tool_run.h"

namespace message_tool_test {
namespace {

using e2e::Record;

struct MakeCase {
  std::string name;
  std::vector<std::string> arguments;  // after "make"
  std::string input;                   // standard input
  std::map<std::string, std::string> files;
  std::string expected;  // standard output, byte for byte
  int exitCode = 0;
  std::string message;  // a part of standard error ("" for none at all)
};

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t index = 0; index < times; ++index) out += piece;
  return out;
}

const std::string k79 = std::string(79, 'a');

// Standard error holds `message`, or nothing at all when it is empty.
void ExpectMessage(const std::string& err, const std::string& message) {
  if (message.empty()) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
}

const std::vector<MakeCase> kMakeCases = {
    {"LineFeeds", {}, "one\ntwo\n", {}, Record("one") + Record("two"), 0, ""},
    {"CarriageReturnLineFeedLosesBoth", {}, "one\r\ntwo\r\n", {}, Record("one") + Record("two"), 0, ""},
    {"LastLineWithoutLineEnd", {}, "one\ntwo", {}, Record("one") + Record("two"), 0, ""},
    {"EmptyLineIsABlankRecord", {}, "one\n\ntwo\n", {}, Record("one") + Record("") + Record("two"), 0, ""},
    {"CarriageReturnsElsewhereStay", {}, "a\rb\nend\r", {}, Record("a\rb") + Record("end\r"), 0, ""},
    {"EightyBytesFit", {}, std::string(80, 'x') + "\n", {}, std::string(80, 'x'), 0, ""},
    {"EightyOneBytesAreRefused", {}, "fine\n" + std::string(81, 'x') + "\n", {}, "", 1,
     "standard input:2: 81 bytes, more than a record holds (80)"},
    {"TruncateCutsAndWarns", {"--truncate"}, std::string(81, 'x') + "y\n", {}, std::string(80, 'x'), 0,
     "standard input:1: warning: cut from 82 to 80 bytes"},
    {"TruncateRefusesToSplitUtf8", {"--truncate"}, k79 + "\xC3\xA9" + "\n", {}, "", 1,
     "standard input:1: cutting at 80 bytes would split a UTF-8 character"},
    {"TruncateCutsAfterAWholeUtf8Character", {"--truncate"}, k79.substr(1) + "\xC3\xA9" + "zz\n", {},
     k79.substr(1) + "\xC3\xA9", 0, "cut from 82 to 80 bytes"},
    {"BytesPassAsTheyAre", {}, "Gr\xC3\xBC\xC3\x9F" "e\n", {}, Record("Gr\xC3\xBC\xC3\x9F" "e"), 0, ""},
    {"Cp437ConvertsUtf8", {"--cp437"}, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x96\x91\n", {}, Record("Gr\x81\xE1" "e \xB0"), 0, ""},
    {"Cp437CountsConvertedBytes", {"--cp437"}, Repeat("\xC3\xBC", 80) + "\n", {}, std::string(80, '\x81'), 0, ""},
    {"Cp437RefusesAMissingCharacter", {"--cp437"}, "ok\nprice: 5 \xE2\x82\xAC\n", {}, "", 1,
     "standard input:2: U+20AC '\xE2\x82\xAC' is not in code page 437"},
    {"Cp437RefusesWhatIsNotUtf8", {"--cp437"}, "caf\xE9\n", {}, "", 1, "standard input:1: byte 4 is not UTF-8 text"},
    {"FilesInOrderAndNamedInErrors", {"a.txt", "b.txt"}, "", {{"a.txt", "first\n"}, {"b.txt", "x\n" + k79 + "zz\n"}},
     "", 1, "b.txt:2: 81 bytes"},
    {"FilesInOrder", {"a.txt", "b.txt"}, "", {{"a.txt", "first\n"}, {"b.txt", "second\nthird"}},
     Record("first") + Record("second") + Record("third"), 0, ""},
    {"MissingFileGivesTheSystemMessage", {"missing.txt"}, "", {}, "", 1, "missing.txt: No such file or directory"},
};

class Make : public ::testing::TestWithParam<MakeCase> {};

TEST_P(Make, WritesExactlyTheseBytes) {
  const MakeCase& c = GetParam();
  const e2e::TempDirectory directory;
  for (const auto& [name, contents] : c.files) e2e::WriteFile(directory / name, contents);
  std::vector<std::string> arguments = {"make"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ToolResult result = RunTool(directory.path(), arguments, c.input);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, c.expected);
  ExpectMessage(result.err, c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, Make, ::testing::ValuesIn(kMakeCases),
                         [](const auto& test) { return test.param.name; });

TEST(Make, MakesTheSampleMessageFile) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"make", HELLO_SOURCE_DIR "/sample/greetings.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, e2e::ReadFile(HELLO_SOURCE_DIR "/sample/message"));
}

struct AddCase {
  std::string name;
  std::string before;                   // the file's contents first
  std::vector<std::string> arguments;   // after "add FILE"
  std::string after;                    // the file's contents afterwards
  int exitCode = 0;
  std::string message;
};

const std::vector<AddCase> kAddCases = {
    {"ToAnEmptyFile", "", {"one", "two"}, Record("one") + Record("two"), 0, ""},
    {"AfterTheLastRecord", Record("one"), {"two"}, Record("one") + Record("two"), 0, ""},
    {"Cp437", Record("one"), {"--cp437", "\xC3\xA9t\xC3\xA9"}, Record("one") + Record("\x82t\x82"), 0, ""},
    {"TruncateCuts", "", {"--truncate", std::string(90, 'z')}, std::string(80, 'z'), 0, "argument 1: warning: cut"},
    {"RefusesAFileOfNoWholeRecords", Record("one") + "tail", {"two"}, Record("one") + "tail", 1,
     "84 bytes is no whole number of 80-byte records (4 left over)"},
    {"OneLongTextAddsNothing", Record("one"), {"fine", std::string(81, 'x')}, Record("one"), 1,
     "argument 2: 81 bytes, more than a record holds (80)"},
    {"RefusesALineEndInAText", "", {"two\nlines"}, "", 1, "argument 1: holds a line end"},
};

class Add : public ::testing::TestWithParam<AddCase> {};

TEST_P(Add, LeavesExactlyTheseBytes) {
  const AddCase& c = GetParam();
  const e2e::TempDirectory directory;
  e2e::WriteFile(directory / "message", c.before);
  std::vector<std::string> arguments = {"add", "message"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const ToolResult result = RunTool(directory.path(), arguments);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(e2e::ReadFile(directory / "message"), c.after);
  ExpectMessage(result.err, c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, Add, ::testing::ValuesIn(kAddCases),
                         [](const auto& test) { return test.param.name; });

TEST(AddToMissingFile, GivesTheSystemMessageAndMakesNoFile) {
  const e2e::TempDirectory directory;
  const ToolResult result = RunTool(directory.path(), {"add", "message", "one"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "hello-message: message: No such file or directory\n");
  EXPECT_TRUE(e2e::DirectoryNames(directory.path()).empty());
}

}  // namespace
}  // namespace message_tool_test
