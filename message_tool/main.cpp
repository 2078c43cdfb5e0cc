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

namespace {

using message_tool::CommandOptions;
using message_tool::ToolError;

// Turns the arguments into one call of a command, and its outcome into the exit status. main
// answers a lone --help, -h or --version itself; otherwise Parse sorts the arguments into an
// Arguments, and Run checks the operand count and passes operands and options to the command's
// function, whose result becomes the status. Failures arrive as exceptions: a UsageError gives
// status 2 with the usage text, a ToolError or a lack of memory gives 1.
constexpr int kUsageStatus = 2;

const char kUsage[] =
    "usage: hello-message make [--truncate] [--cp437] [FILE...]\n"
    "       hello-message list [--cp437] FILE\n"
    "       hello-message add [--truncate] [--cp437] FILE TEXT...\n"
    "       hello-message check FILE\n"
    "       hello-message pick [--cp437] FILE [HH:MM[:SS[.hh]]]\n"
    "       hello-message pick [--cp437] --ticks N FILE\n"
    "       hello-message odds [--all] FILE\n";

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
  if (option == "--truncate") return command == "make" || command == "add";
  if (option == "--cp437") return command == "make" || command == "add" || command == "list" || command == "pick";
  if (option == "--all") return command == "odds";
  if (option == "--ticks") return command == "pick";
  return false;
}

Arguments Parse(int argc, char** argv) {
  Arguments arguments;
  if (argc < 2) throw UsageError{"no command given"};
  arguments.command = argv[1];
  bool optionsEnd = false;
  for (int index = 2; index < argc; ++index) {
    const std::string argument = argv[index];
    // Only a leading "--" marks an option, so "-" (standard input where a file is read) and "-x"
    // become operands.
    if (optionsEnd || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      arguments.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    // Without a '=' this is npos, and substr then takes the whole argument as the name;
    // "--ticks=5" splits into "--ticks" and "5".
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    // An unknown command accepts nothing, so "foo --all" is refused here, before Run can say that
    // there is no command foo.
    if (!Accepts(arguments.command, name)) throw UsageError{arguments.command + " takes no option " + name};
    if (name == "--ticks") {
      if (equals != std::string::npos) {
        arguments.options.ticks = argument.substr(equals + 1);
      } else if (index + 1 < argc) {
        // The next argument is the value whatever it looks like, "--" included; moving index past
        // it keeps the loop from reading it again.
        arguments.options.ticks = argv[++index];
      } else {
        throw UsageError{"--ticks needs a tick count"};
      }
      // Catches "--ticks=" as well as an empty argument after "--ticks".
      if (arguments.options.ticks.empty()) throw UsageError{"--ticks needs a tick count"};
      continue;
    }
    if (equals != std::string::npos) throw UsageError{name + " takes no value"};
    if (name == "--truncate") arguments.options.records.truncate = true;
    if (name == "--cp437") arguments.options.records.cp437 = true;
    if (name == "--all") arguments.options.all = true;
  }
  return arguments;
}

// Both bounds are inclusive. Run calls this before it touches operands[0], which must exist by
// then.
void ExpectOperands(const Arguments& arguments, size_t least, size_t most) {
  const size_t count = arguments.operands.size();
  if (count < least) throw UsageError{arguments.command + ": too few arguments"};
  if (count > most) throw UsageError{arguments.command + ": too many arguments"};
}

int Run(const Arguments& arguments) {
  const std::string& command = arguments.command;
  const std::vector<std::string>& operands = arguments.operands;
  const CommandOptions& options = arguments.options;
  // No count is checked: make may have no operands at all.
  if (command == "make") return message_tool::MakeCommand(operands, options);
  if (command == "list") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::ListCommand(operands[0], options);
  }
  if (command == "add") {
    // The largest size_t, so there is no upper limit; the two required are FILE and a first TEXT.
    ExpectOperands(arguments, 2, static_cast<size_t>(-1));
    return message_tool::AddCommand(operands[0], {operands.begin() + 1, operands.end()}, options);
  }
  if (command == "check") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::CheckCommand(operands[0]);
  }
  if (command == "pick") {
    ExpectOperands(arguments, 1, 2);
    // A time left out is passed on as an empty string.
    return message_tool::PickCommand(operands[0], operands.size() == 2 ? operands[1] : "", options);
  }
  if (command == "odds") {
    ExpectOperands(arguments, 1, 1);
    return message_tool::OddsCommand(operands[0], options);
  }
  throw UsageError{"no command '" + command + "'"};
}

}  // namespace

int main(int argc, char** argv) {
  // Only as the sole argument: "--help list" goes on to Run, which knows no command of that name,
  // and ends as a usage error.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    printf("hello-message %s\n", HELLO_VERSION);
    return 0;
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
