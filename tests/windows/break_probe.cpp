// break_probe.exe: the program's start-up with an entry of its own, to show the
// break keys at work. It takes the vectors as the program does, sends Ctrl+C to
// its console, and says on standard error whether the keyboard handler took it
// as the break request ("absorbed"); then it puts the vectors back and sends
// Ctrl+C again, which must now end the process as Windows ends it. Only when it
// is still running two seconds later does it say so and end with exit code 3.
#include "frame/interrupt_vectors.h"
#include "frame/run_state.h"
#include "frame/start_up.h"
#include "platform/windows/win32.h"

namespace {

extern "C" {
__declspec(dllimport) win32::Bool GenerateConsoleCtrlEvent(win32::Dword event, win32::Dword processGroup);
__declspec(dllimport) void Sleep(win32::Dword milliseconds);
}

void Say(const char* text, win32::Dword lengthBytes) {
  win32::Dword written = 0;
  win32::WriteFile(win32::GetStdHandle(win32::kStandardError), text, lengthBytes, &written, nullptr);
}

}  // namespace

extern "C" [[noreturn]] void BreakProbeStart();

extern "C" void BreakProbeStart() {
  StartUp();
  GenerateConsoleCtrlEvent(win32::kCtrlCEvent, 0);
  for (int waited = 0; waited < 500 && gRun.error.breakRequest == 0; ++waited) Sleep(10);
  if (gRun.error.breakRequest != 0) {
    Say("absorbed\n", 9);
  } else {
    Say("not seen\n", 9);
  }
  PutBackVectors();
  GenerateConsoleCtrlEvent(win32::kCtrlCEvent, 0);
  Sleep(2000);
  Say("still running\n", 14);
  win32::ExitProcess(3);
}
