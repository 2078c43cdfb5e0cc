// What 64-bit Windows adds to the fixed PC (platform/common/fixed_machine.h),
// which makes the same choices as the Linux host: DOS 5.0, an 80286 or later
// with a coprocessor, a colour VGA in mode 3 (80 x 25), the cursor at the top
// left, 640 KB. Only Win32 here.
//
// - The environment block is the process's own, from GetEnvironmentStringsA,
//   read in place and no further than 32 KB: zero-ended entries closed by an
//   empty one, the shape of DOS's (the entries whose names begin with "="
//   stay; no setting of the program begins so).
// - Break keys: while the program holds the keyboard vector, a console control
//   handler takes Ctrl+C and Ctrl+Break as Ctrl+Break, which the keyboard
//   handler absorbs; putting the old vector back removes it.
// - Error prompts: while the program holds the critical-error vector, Windows
//   shows no dialog for a drive that fails (the error mode's critical-error and
//   open-file boxes are off); putting the old vector back restores the mode.
// - The display: the transcript of the screen goes to the console (CONOUT$),
//   never to standard output or standard error, so redirecting them captures
//   nothing; a process without a console gets it on standard error.
// - The end: ExitProcess with the exit code, as on Linux: 0, the error number
//   of a fatal error, or 1 after a failed start-up check.
#include "platform/common/display_transcript.h"
#include "platform/common/fixed_machine.h"
#include "platform/platform.h"
#include "platform/windows/shared_file.h"
#include "platform/windows/whole_write.h"
#include "platform/windows/win32.h"

namespace platform {
namespace {

constexpr uint16_t kLargestEnvironmentBytes = 32768;  // as much as DOS gives a program

// The process's block, read where Windows keeps it (it stays for the whole run).
struct EnvironmentBlock {
  const char* bytes = nullptr;
  uint16_t sizeBytes = 0;
  bool measured = false;
};
EnvironmentBlock gEnvironment;

bool gBreakHandlerInstalled = false;
bool gErrorModeSet = false;
unsigned gOldErrorMode = 0;

// The block ends with the empty entry, the first zero byte that follows a zero
// or stands first; a longer block is read as far as DOS would give it.
const EnvironmentBlock& Environment() {
  if (gEnvironment.measured) return gEnvironment;
  gEnvironment.measured = true;
  gEnvironment.bytes = win32::GetEnvironmentStringsA();
  if (gEnvironment.bytes == nullptr) return gEnvironment;
  gEnvironment.sizeBytes = kLargestEnvironmentBytes;
  for (uint16_t offset = 0; offset < kLargestEnvironmentBytes; ++offset) {
    if (gEnvironment.bytes[offset] == 0 && (offset == 0 || gEnvironment.bytes[offset - 1] == 0)) {
      gEnvironment.sizeBytes = static_cast<uint16_t>(offset + 1);
      break;
    }
  }
  return gEnvironment;
}

win32::Bool OnControlEvent(win32::Dword controlType) {
  if (controlType != win32::kCtrlCEvent && controlType != win32::kCtrlBreakEvent) return 0;  // closing: Windows's own
  PressCtrlBreak();
  return 1;  // absorbed
}

void HoldBreakKeys(bool held) {
  if (held == gBreakHandlerInstalled) return;
  win32::SetConsoleCtrlHandler(OnControlEvent, held ? 1 : 0);
  gBreakHandlerInstalled = held;
}

void SilenceErrorPrompts(bool silent) {
  if (silent == gErrorModeSet) return;
  if (silent) {
    gOldErrorMode = win32::SetErrorMode(win32::kFailCriticalErrors | win32::kNoOpenFileErrorBox);
  } else {
    win32::SetErrorMode(gOldErrorMode);
  }
  gErrorModeSet = silent;
}

void ShowTranscript() {
  const Transcript transcript = TakeTranscript();
  if (transcript.lengthBytes == 0) return;
  const win32::Handle console = OpenShared("CONOUT$", win32::kGenericRead | win32::kGenericWrite, win32::kOpenExisting);
  if (console != win32::kInvalidHandle) {
    WriteWhole(console, transcript.bytes, transcript.lengthBytes);
    win32::CloseHandle(console);
    return;
  }
  const win32::Handle standardError = win32::GetStdHandle(win32::kStandardError);
  if (standardError != nullptr && standardError != win32::kInvalidHandle) {
    WriteWhole(standardError, transcript.bytes, transcript.lengthBytes);
  }
}

}  // namespace

void VectorChanged(Vector vector, bool programHandler) {
  if (vector == Vector::Keyboard) HoldBreakKeys(programHandler);
  if (vector == Vector::CriticalError) SilenceErrorPrompts(programHandler);
}

// The cursor is a byte offset into the block.
const char* NextEnvironmentEntry(uint16_t& cursor) {
  const EnvironmentBlock& block = Environment();
  if (cursor >= block.sizeBytes || block.bytes[cursor] == 0) return nullptr;
  const char* const entry = block.bytes + cursor;
  uint16_t end = cursor;
  while (end < block.sizeBytes && block.bytes[end] != 0) ++end;
  cursor = end < block.sizeBytes ? static_cast<uint16_t>(end + 1) : block.sizeBytes;
  return entry;
}

void EndProcess(uint8_t exitCode) {
  HoldBreakKeys(false);
  SilenceErrorPrompts(false);
  ShowTranscript();
  win32::ExitProcess(exitCode);
}

}  // namespace platform
