// Running the core on the simulated PC for the tests.
#include "tests/support/sim_fixture.h"

#include "channels/channel_table.h"
#include "frame/interrupt_vectors.h"
#include "frame/start_up.h"
#include "greeting/main_sequence.h"

bool SimTest::RunProgram() {
  return sim::RunUntilEnd([] { ProgramEntry(); });
}

bool SimTest::RunInRun(const std::function<void()>& body) {
  return sim::RunUntilEnd([&body] {
    StartUp();
    BeginRun();
    body();
    // Reached only when `body` returns; a fatal error inside it ends the run before these two
    // steps.
    CloseAllChannels();
    PutBackVectors();
  });
}

std::string SimTest::Row(uint8_t row) {
  std::string text = sim::ScreenRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string SimTest::Padded(const std::string& text) {
  // The sizes are unsigned, so the comparison keeps a longer text from wrapping to a huge count: 5
  // characters on 80 columns gain 75 blanks, 81 gain none and are not cut.
  return text + std::string(sim::Pc().columns > text.size() ? sim::Pc().columns - text.size() : 0, ' ');
}

std::string SimTest::FileText(const std::string& name) {
  // Looked up with find, since operator[] would create the missing file and FileExists would then
  // report it.
  auto file = sim::Pc().files.find(name);
  if (file == sim::Pc().files.end()) return {};
  return std::string(file->second.bytes.begin(), file->second.bytes.end());
}

bool SimTest::FileExists(const std::string& name) { return sim::Pc().files.count(name) != 0; }

void SimTest::PutFile(const std::string& name, const std::string& bytes, bool readOnly) {
  sim::File file;
  file.bytes.assign(bytes.begin(), bytes.end());
  file.readOnly = readOnly;
  // Replaces a file of the same name whole, its read-only mark included.
  sim::Pc().files[name] = file;
}
