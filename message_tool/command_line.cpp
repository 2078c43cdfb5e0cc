// hello-message: makes, lists, extends and checks message files, and shows
// which record the program would choose. Options may stand anywhere among the
// arguments; "--" ends them. A usage error is named in one line, with a
// pointer to the help.
#include "message_tool/command_line.h"

#include "message_tool/commands.h"
#include "message_tool/message_file.h"
#include "message_tool/tool_error.h"

#ifndef HELLO_VERSION
#error "HELLO_VERSION must give the project's version"
#endif
// Where the help sends the reader for the whole manual.
#ifndef HELLO_MESSAGE_MANUAL
#define HELLO_MESSAGE_MANUAL "man hello-message"
#endif

namespace message_tool {
namespace {

// Turns the words of the command line into one call of a subcommand and its outcome into an exit
// status. Help and version words are looked for first, on the raw words, so they are answered even
// when the rest of the line is wrong. Otherwise the words are parsed into a command, its operands
// and its options, and the command is then chosen by name. Faults in the words are thrown as
// UsageError from wherever they are noticed, and a single place at the end turns exceptions into
// messages and statuses.
constexpr int kUsageStatus = 2;

const char kUsage[] =
    "usage: hello-message make [--truncate | --skip] [--cp437] [--fortune] [-o OUT] [FILE...]\n"
    "       hello-message list [--ascii | --cp437] FILE\n"
    "       hello-message add [--truncate | --skip] [--cp437] FILE TEXT...\n"
    "       hello-message check [--all] FILE\n"
    "       hello-message pick [--ascii | --cp437] FILE [HH:MM[:SS[.hh]]]\n"
    "       hello-message pick [--ascii | --cp437] --ticks N FILE\n"
    "       hello-message odds [--all] FILE\n"
    "       hello-message --help | --version\n";

// The numbers in this text are typed by hand: 1573039 is kTicksPerDay - 1, and the first 20
// problems are kShownProblems in commands.cpp. Change them together.
const char kHelp[] =
    "Makes, lists, extends and checks the message files of hello (files of\n"
    "80-byte records, one message each), and shows which record hello chooses.\n"
    "A FILE of - is standard input.\n"
    "\n"
    "Commands:\n"
    "  make [FILE...]     each line of the files (or of standard input) becomes a\n"
    "                     record, filled with blanks; the records go to standard\n"
    "                     output, or to OUT with -o. Tabs become blanks to the next\n"
    "                     multiple of 8, overstruck (bold or underlined) characters\n"
    "                     the characters; other control bytes are refused. Blank\n"
    "                     lines and a UTF-8 byte-order mark are left out. Every\n"
    "                     line that cannot become a record is named with its line\n"
    "                     and column, and then nothing is written; nor when no\n"
    "                     record is left. Reads a line at a time, whatever the\n"
    "                     input's size; the records wait in a temporary file\n"
    "                     until all is well.\n"
    "  list FILE          one line per record: UTF-8 text as it is, control bytes\n"
    "                     and bytes that are not UTF-8 as \\xHH\n"
    "  add FILE TEXT...   appends one record per TEXT (FILE is made when missing);\n"
    "                     a blank TEXT is refused\n"
    "  check FILE         the number of problems, their likely cause and the first\n"
    "                     20 of them: short records, control and zero bytes, blank\n"
    "                     records, a byte-order mark, a file hello cannot open for\n"
    "                     writing; and records that can never come up\n"
    "  pick FILE [TIME]   the record and greeting hello writes at TIME (local time\n"
    "                     of day, HH:MM[:SS[.hh]]; now when not given), or the\n"
    "                     error it stops with\n"
    "  odds FILE          how many tick counts of a day choose each record\n"
    "\n"
    "Options:\n"
    "  --truncate         cut a line longer than 80 bytes (before a UTF-8\n"
    "                     character, never inside it), with a warning\n"
    "  --skip             leave out lines longer than 80 bytes, and lines that\n"
    "                     cannot become a record (each named), with a count\n"
    "  --cp437            read text as UTF-8 and write code page 437 (make, add),\n"
    "                     dashes, curly quotes and the ellipsis as - ' \" ...;\n"
    "                     show code page 437 as UTF-8 (list, pick)\n"
    "  --ascii            (list, pick) show every byte outside 20h to 7Eh as \\xHH\n"
    "  --fortune          (make) sayings separated by lines holding %, the lines\n"
    "                     of one saying joined by a blank\n"
    "  -o OUT             (make) write OUT whole, or leave it as it was\n"
    "  --ticks N          (pick) the tick count N (0 to 1573039) instead of a\n"
    "                     time, at the time of day DOS's clock shows for it\n"
    "  --all              (check) every problem; (odds) every record's count\n"
    "  -h, --help         this help;  --version  the version\n"
    "\n"
    "Exit status: 0 when all went well (check: no problems), 1 when a command\n"
    "fails or check finds problems, 2 for a bad command line.\n"
    "\n"
    "Manual: " HELLO_MESSAGE_MANUAL "\n";

const char kVersion[] = "hello-message " HELLO_VERSION
                        "\n"
                        "Copyright (c) 2026 the hello authors\n"
                        "MIT License: free to use, change and pass on, with no warranty.\n";

struct Arguments {
  std::string command;
  std::vector<std::string> operands;
  CommandOptions options;
};

// Which options each command takes.
bool Accepts(const std::string& command, const std::string& option) {
  // The command is not checked against a list here, so an unknown command takes no option at all:
  // "foo --all" is reported as an option that foo does not take, before Run can say that there is
  // no such command.
  if (option == "--truncate" || option == "--skip") return command == "make" || command == "add";
  if (option == "--cp437") return command == "make" || command == "add" || command == "list" || command == "pick";
  if (option == "--ascii") return command == "list" || command == "pick";
  if (option == "--fortune" || option == "-o") return command == "make";
  if (option == "--all") return command == "odds" || command == "check";
  if (option == "--ticks") return command == "pick";
  return false;
}

bool TakesValue(const std::string& option) { return option == "--ticks" || option == "-o"; }

// Which option a word names ("" for an operand) and the value given with it
// after "=" (long options) or joined (-oOUT).
struct OptionWord {
  std::string name;
  std::string value;
  // Tells "--ticks=" (a value given, but empty) from "--ticks" (the value is the next word).
  bool valueGiven = false;
};

OptionWord ReadOptionWord(const std::string& word) {
  // A lone "-" must stay an operand, since it names standard input; an empty word is an operand
  // too.
  if (word.size() < 2 || word[0] != '-') return {};
  if (word[1] != '-') {
    // One-letter options cannot be bundled: "-oOUT" is "-o" with the value "OUT", and "-ab" would
    // be "-a" with the value "b". An equals sign is kept as part of the value, so "-o=x" names the
    // file "=x".
    if (word.size() > 2) return {word.substr(0, 2), word.substr(2), true};
    return {word, {}, false};
  }
  const size_t equals = word.find('=');
  // The word "--" comes out here as an option named "--", which Parse handles before it asks
  // Accepts.
  if (equals == std::string::npos) return {word, {}, false};
  return {word.substr(0, equals), word.substr(equals + 1), true};
}

// Sets one of two options that exclude each other.
template <typename Value>
void SetOnce(Value& setting, Value wanted, Value unset, const char* pair) {
  // Giving the same option twice is allowed; only a different second choice fails. After --skip
  // the setting is Skip, so another --skip passes and --truncate throws.
  if (setting != unset && setting != wanted) throw UsageError(std::string(pair) + " exclude each other");
  setting = wanted;
}

// Takes the first word as the command, whatever it is, and sorts the others into options and
// operands. Operand counts are left to Run, and the form of a tick count or a time to PickCommand.
Arguments Parse(const std::vector<std::string>& words) {
  Arguments arguments;
  if (words.empty()) throw UsageError("no command given");
  arguments.command = words[0];
  bool optionsEnd = false;
  for (size_t index = 1; index < words.size(); ++index) {
    const std::string& argument = words[index];
    // After "--" an empty OptionWord makes every later word an operand, so a TEXT or FILE may
    // begin with "-".
    const OptionWord option = optionsEnd ? OptionWord{} : ReadOptionWord(argument);
    if (option.name.empty()) {
      arguments.operands.push_back(argument);
      continue;
    }
    if (option.name == "--") {
      optionsEnd = true;
      continue;
    }
    // Checked before a value is taken, so an option that the command does not take is reported as
    // such and not as one that lacks its value.
    if (!Accepts(arguments.command, option.name)) {
      throw UsageError(arguments.command + " takes no option " + option.name);
    }
    CommandOptions& options = arguments.options;
    if (TakesValue(option.name)) {
      std::string value = option.value;
      if (!option.valueGiven) {
        if (index + 1 >= words.size()) throw UsageError(option.name + " needs a value");
        // Moving the index here keeps the loop from reading the value again as a word of its own.
        // The value is taken as it stands, even when it looks like an option: "-o --skip" writes
        // to a file named "--skip".
        value = words[++index];
      }
      // An empty value has to be refused, because an empty `output` or `ticks` in CommandOptions
      // means that the option was not given.
      if (value.empty()) throw UsageError(option.name + " needs a value");
      (option.name == "-o" ? options.output : options.ticks) = value;
      continue;
    }
    // Refuses words such as "--all=yes", whose value would otherwise be dropped without a word.
    if (option.valueGiven) throw UsageError(option.name + " takes no value");
    if (option.name == "--truncate" || option.name == "--skip") {
      SetOnce(options.records.longLines, option.name == "--skip" ? LongLines::Skip : LongLines::Truncate,
              LongLines::Refuse, "--truncate and --skip");
    }
    if (option.name == "--cp437" || option.name == "--ascii") {
      // Also reached for make and add with --cp437. That does no harm, as those two commands never
      // read `show`.
      SetOnce(options.show, option.name == "--ascii" ? ShowAs::Ascii : ShowAs::Cp437, ShowAs::Text,
              "--ascii and --cp437");
    }
    // One option sets two fields: `show` for list and pick, `records.cp437` for make and add.
    if (option.name == "--cp437") options.records.cp437 = true;
    if (option.name == "--fortune") options.fortune = true;
    if (option.name == "--all") options.all = true;
  }
  return arguments;
}

// Both bounds are inclusive.
void ExpectOperands(const Arguments& arguments, size_t least, size_t most) {
  const size_t count = arguments.operands.size();
  if (count < least) throw UsageError(arguments.command + ": too few arguments");
  if (count > most) throw UsageError(arguments.command + ": too many arguments");
}

int Run(const Arguments& arguments) {
  const std::string& command = arguments.command;
  const std::vector<std::string>& operands = arguments.operands;
  const CommandOptions& options = arguments.options;
  // No operand count is checked for make: without files it reads standard input.
  if (command == "make") return MakeCommand(operands, options);
  if (command == "list") {
    ExpectOperands(arguments, 1, 1);
    return ListCommand(operands[0], options);
  }
  if (command == "add") {
    // The largest size_t stands for no upper limit; at least the file and one text are needed.
    ExpectOperands(arguments, 2, static_cast<size_t>(-1));
    return AddCommand(operands[0], {operands.begin() + 1, operands.end()}, options);
  }
  if (command == "check") {
    ExpectOperands(arguments, 1, 1);
    return CheckCommand(operands[0], options);
  }
  if (command == "pick") {
    ExpectOperands(arguments, 1, 2);
    // An empty string stands for no TIME, and PickCommand then takes the time now.
    return PickCommand(operands[0], operands.size() == 2 ? operands[1] : "", options);
  }
  if (command == "odds") {
    ExpectOperands(arguments, 1, 1);
    return OddsCommand(operands[0], options);
  }
  throw UsageError("no command '" + command + "'");
}

// The help or the version for a help word anywhere before "--" (every command
// takes --help), or a version word first; nullptr otherwise.
const char* AnswerFor(const std::vector<std::string>& words) {
  // Looks at the words without parsing them, so a help word wins even where an option's value
  // would stand: "make -o --help" shows the help.
  for (size_t index = 0; index < words.size(); ++index) {
    const std::string& word = words[index];
    if (word == "--") break;
    if (word == "--help" || word == "-h") return kHelp;
    // Elsewhere "--version" is left to Parse, which refuses it as an option that the command does
    // not take.
    if (index == 0 && word == "--version") return kVersion;
  }
  return nullptr;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& words) {
  try {
    if (const char* answer = AnswerFor(words)) {
      // Compares addresses, not texts. This works because AnswerFor returns the array kHelp
      // itself; a copy of the help would lose the usage lines.
      WriteText(TextStream::Output, answer == kHelp ? std::string(kUsage) + "\n" + kHelp : answer);
      return 0;
    }
    return Run(Parse(words));
  } catch (const UsageError& error) {
    ShowMessage(std::string(error.what()) + "\nTry 'hello-message --help' for more information.");
    return kUsageStatus;
  } catch (const ToolError& error) {
    ShowMessage(error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    ShowMessage("out of memory");
    return 1;
  }
}

}  // namespace message_tool
