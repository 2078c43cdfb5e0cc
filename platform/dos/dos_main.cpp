// The DOS program's entry: "/?" alone on the command line answered with the
// usage on standard output (DOS 2.0 or later, which has handles; DOS 1.x runs
// as usual and gets the version message), touching no file; otherwise the
// hand-over to the program's own entry.
#define HELLO_LINE_END "\r\n"

#include "greeting/main_sequence.h"
#include "platform/common/program_help.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr char kDosHelp[] = "Usage: HELLO [/?]" HELLO_LINE_END HELLO_PROGRAM_DESCRIPTION
    "Manual: DOC\\HELLO\\README.TXT" HELLO_LINE_END;

// The command tail in the PSP: its length at 80h, its text from 81h.
constexpr uint16_t kPspCommandTail = 0x80;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

// Whether the command tail is "/?" with nothing but blanks around it.
bool AsksForHelp() {
  const uint16_t segment = dos::CodeSegment();
  const uint16_t end = static_cast<uint16_t>(kPspCommandTail + 1 + dos::LoadFarByte(segment, kPspCommandTail));
  uint16_t at = kPspCommandTail + 1;
  while (at < end && IsBlank(dos::LoadFarByte(segment, at))) ++at;
  if (end - at < 2 || dos::LoadFarByte(segment, at) != '/' || dos::LoadFarByte(segment, at + 1) != '?') return false;
  for (at = static_cast<uint16_t>(at + 2); at < end; ++at) {
    if (!IsBlank(dos::LoadFarByte(segment, at))) return false;
  }
  return true;
}

bool HasHandles() {
  dos::DosRegisters registers;
  registers.ax = 0x3000;
  dos::CallDos(registers);
  return (registers.ax & 0xFF) >= 2;
}

}  // namespace

extern "C" [[noreturn]] void DosProgramStart();

extern "C" void DosProgramStart() {
  if (AsksForHelp() && HasHandles()) {
    dos::DosRegisters registers;
    registers.ax = 0x4000;  // write to a handle
    registers.bx = 1;       // standard output
    registers.cx = sizeof kDosHelp - 1;
    registers.dx = dos::NearOffset(kDosHelp);
    const bool failed = dos::CallDos(registers) || registers.ax != sizeof kDosHelp - 1;
    platform::EndProcess(failed ? 1 : 0);
  }
  ProgramEntry();
}
