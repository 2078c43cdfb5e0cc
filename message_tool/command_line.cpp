// hello-message: makes, lists, extends and checks message files, and shows
// which record the program would choose. Options may stand anywhere among the
// arguments; "--" ends them.
#include <stdio.h>

#include <string>
#include <vector>

#include "message_tool/commands.h"
#include "message_tool/tool_error.h"

#ifndef HELLO_VERSION
#error "HELLO_VERSION must give the project's version"
#endif
// Where the help sends the reader for the whole manual.
#ifndef HELLO_MESSAGE_MANUAL
#define HELLO_MESSAGE_MANUAL "man hello-message"
#endif

namespace {

using message_tool::CommandOptions;
using message_tool::LongLines;
using message_tool::RecordOptions;
using message_tool::ToolError;

constexpr int kUsageStatus = 2;

const char kUsage[] =
    "usage: hello-message make [--truncate | --skip] [--cp437] [--fortune] [-o OUT] [FILE...]\n"
    "       hello-message list [--cp437] FILE\n"
    "       hello-message add [--truncate | --skip] [--cp437] FILE TEXT...\n"
    "       hello-message check FILE\n"
    "       hello-message pick [--cp437] FILE [HH:MM[:SS[.hh]]]\n"
    "       hello-message pick [--cp437] --ticks N FILE\n"
    "       hello-message odds [--all] FILE\n"
    "       hello-message --help | --version\n";

const char kHelp[] =
    "Makes, lists, extends and checks the message files of hello (files of\n"
    "80-byte records, one message each), and shows which record hello chooses.\n"
    "\n"
    "Commands:\n"
    "  make [FILE...]     each line of the files (or of standard input) becomes a\n"
    "                     record, filled with blanks; the records go to standard\n"
    "                     output, or to OUT with -o. Tabs become blanks to the next\n"
    "                     multiple of 8; other control bytes are refused. Every\n"
    "                     line that cannot become a record is named, and then\n"
    "                     nothing is written.\n"
    "  list FILE          one line per record, control bytes shown as \\xHH\n"
    "  add FILE TEXT...   appends one record per TEXT (FILE is made when missing)\n"
    "  check FILE         names short records, control and zero bytes, the likely\n"
    "                     cause, and records that can never come up\n"
    "  pick FILE [TIME]   the record and greeting hello writes at TIME (local time\n"
    "                     of day, HH:MM[:SS[.hh]]; now when not given)\n"
    "  odds FILE          how many tick counts of a day choose each record\n"
    "\n"
    "Options:\n"
    "  --truncate         cut a line longer than 80 bytes (before a UTF-8\n"
    "                     character, never inside it), with a warning\n"
    "  --skip             leave out lines longer than 80 bytes, with a count\n"
    "  --cp437            read text as UTF-8 and write code page 437 (make, add);\n"
    "                     show code page 437 as UTF-8 (list, pick)\n"
    "  --fortune          (make) sayings separated by lines holding %, the lines\n"
    "                     of one saying joined by a blank\n"
    "  -o OUT             (make) write OUT whole, or leave it as it was\n"
    "  --ticks N          (pick) the tick count N (0 to 1573039) instead of a time\n"
    "  --all              (odds) every record's count\n"
    "  -h, --help         this help;  --version  the version\n"
    "\n"
    "Exit status: 0 when all went well (check: no problems), 1 when a command\n"
    "fails or check finds problems, 2 for a bad command line.\n"
    "\n"
    "Manual: " HELLO_MESSAGE_MANUAL "\n";

struct UsageError {
  std::string what;
};

struct Arguments {
  std::string command;
  std::vector<std::string> operands;
  CommandOptions options;
};

// Which options each command takes.
bool Accepts(const std::string& command, const std::string& option) {
  if (option == "--truncate" || option == "--skip") return command == "make" || command == "add";
  if (option == "--cp437") return command == "make" || command == "add" || command == "list" || command == "pick";
  if (option == "--fortune" || option == "-o") return command == "make";
  if (option == "--all") return command == "odds";
  if (option == "--ticks") return command == "pick";
  return false;
}

bool TakesValue(const std::string& option) { return option == "--ticks" || option == "-o"; }

// Which option a word names ("" for an operand) and the value given with it
// after "=" (long options) or joined (-oOUT).
struct OptionWord {
  std::string name;
  std::string value;
  bool valueGiven = false;
};

OptionWord ReadOptionWord(const std::string& word) {
  if (word.size() < 2 || word[0] != '-') return {};
  if (word[1] != '-') {
    if (word.size() > 2) return {word.substr(0, 2), word.substr(2), true};
    return {word, "", false};
  }
  const size_t equals = word.find('=');
  if (equals == std::string::npos) return {word, "", false};
  return {word.substr(0, equals), word.substr(equals + 1), true};
}

Arguments Parse(int argc, char** argv) {
  Arguments arguments;
  if (argc < 2) throw UsageError{"no command given"};
  arguments.command = argv[1];
  bool optionsEnd = false;
  for (int index = 2; index < argc; ++index) {
    const std::string argument = argv[index];
    const OptionWord option = optionsEnd ? OptionWord{} : ReadOptionWord(argument);
    if (option.name.empty()) {
      arguments.operands.push_back(argument);
      continue;
    }
    if (option.name == "--") {
      optionsEnd = true;
      continue;
    }
    if (!Accepts(arguments.command, option.name)) {
      throw UsageError{arguments.command + " takes no option " + option.name};
    }
    if (TakesValue(option.name)) {
      std::string value = option.value;
      if (!option.valueGiven) {
        if (index + 1 >= argc) throw UsageError{option.name + " needs a value"};
        value = argv[++index];
      }
      if (value.empty()) throw UsageError{option.name + " needs a value"};
      (option.name == "-o" ? arguments.options.output : arguments.options.ticks) = value;
      continue;
    }
    if (option.valueGiven) throw UsageError{option.name + " takes no value"};
    RecordOptions& records = arguments.options.records;
    if (option.name == "--truncate" || option.name == "--skip") {
      const LongLines wanted = option.name == "--skip" ? LongLines::Skip : LongLines::Truncate;
      if (records.longLines != LongLines::Refuse && records.longLines != wanted) {
        throw UsageError{"--truncate and --skip exclude each other"};
      }
      records.longLines = wanted;
    }
    if (option.name == "--cp437") records.cp437 = true;
    if (option.name == "--fortune") arguments.options.fortune = true;
    if (option.name == "--all") arguments.options.all = true;
  }
  return arguments;
}

void ExpectOperands(const Arguments& arguments, size_t least, size_t most) {
  const size_t count = arguments.operands.size();
  if (count < least) throw UsageError{arguments.command + ": too few arguments"};
  if (count > most) throw UsageError{arguments.command + ": too many arguments"};
}

int Run(const Arguments& arguments) {
  const std::string& command = arguments.command;
  const std::vector<std::string>& operands = arguments.operands;
  const CommandOptions& options = arguments.options;
  if (command == "make") return message_tool::MakeCommand(operands, options);
  if (command == "list") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::ListCommand(operands[0], options);
  }
  if (command == "add") {
    ExpectOperands(arguments, 2, static_cast<size_t>(-1));
    return message_tool::AddCommand(operands[0], {operands.begin() + 1, operands.end()}, options);
  }
  if (command == "check") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::CheckCommand(operands[0]);
  }
  if (command == "pick") {
    ExpectOperands(arguments, 1, 2);
    return message_tool::PickCommand(operands[0], operands.size() == 2 ? operands[1] : "", options);
  }
  if (command == "odds") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::OddsCommand(operands[0], options);
  }
  throw UsageError{"no command '" + command + "'"};
}

// A help or version word anywhere before "--": every command takes --help.
const char* AnswerFor(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return "help";
    if (index == 1 && argument == "--version") return "version";
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* answer = AnswerFor(argc, argv)) {
    if (answer[0] == 'h') {
      fputs(kUsage, stdout);
      fputs("\n", stdout);
      fputs(kHelp, stdout);
    } else {
      printf("hello-message %s\nCopyright (c) 2026 the hello authors\n"
             "MIT License: free to use, change and pass on, with no warranty.\n", HELLO_VERSION);
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
  }
  try {
    return Run(Parse(argc, argv));
  } catch (const UsageError& error) {
    fprintf(stderr, "hello-message: %s\n%s", error.what.c_str(), kUsage);
    return kUsageStatus;
  } catch (const ToolError& error) {
    fprintf(stderr, "hello-message: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    fputs("hello-message: out of memory\n", stderr);
    return 1;
  }
}
