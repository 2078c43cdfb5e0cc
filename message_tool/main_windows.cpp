// The entry of hello-message.exe: its arguments come as UTF-16 (the C
// runtime's wmain, from the command line as GetCommandLineW gives it) and go
// on as UTF-8, as the tool keeps every text.
#include <string>
#include <vector>

#include "message_tool/command_line.h"
#include "message_tool/windows_text.h"

extern "C" int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> words;
  for (int index = 1; index < argc; ++index) {
    const char16_t* word = reinterpret_cast<const char16_t*>(argv[index]);
    words.push_back(message_tool::Utf8Of(word, std::char_traits<char16_t>::length(word)));
  }
  return message_tool::RunCommandLine(words);
}
