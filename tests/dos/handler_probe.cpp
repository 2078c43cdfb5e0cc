// PROBE.COM: the program's start-up and handlers, without its main sequence,
// driven into the interrupts that dosbox can raise.
//
//   PROBE D    a DIV by zero: interrupt 0 raises error 11
//   PROBE O    INTO with overflow set: interrupt 4 raises error 6
//   PROBE C    INT 24h with DI = 0107h: exit code 7 when the handler recorded
//              code 7 and answered 0 (ignore), else 99
//   PROBE N    INT 2 with no coprocessor exception flagged: passed on to the
//              old handler; exit code 0 when no numeric error is pending
//   PROBE K    INT 9 for a key that is not Ctrl+Break: passed on to the old
//              handler; exit code 0 when no break request was made
//   PROBE S    the settings in DOS's environment block: exit code 10 x the one
//              of "87" + the one of "CGASNOWCHK" (0 missing, 1 yes, 2 no)
//
// Each ends through EndProgram (directly or through RaiseError), which has to
// put back every vector that StartUp took over.
#include <stdint.h>

#include "frame/end_program.h"
#include "frame/environment_lookup.h"
#include "frame/run_state.h"
#include "frame/start_up.h"
#include "platform/dos/real_mode.h"

extern "C" [[noreturn]] void DosProgramStart();

namespace {

constexpr uint16_t kFailed = 99;

char FirstLetterOfCommandTail() {
  const uint16_t psp = dos::CodeSegment();
  const uint8_t length = dos::LoadFarByte(psp, 0x80);
  for (uint16_t at = 0; at < length; ++at) {
    const char letter = static_cast<char>(dos::LoadFarByte(psp, static_cast<uint16_t>(0x81 + at)));
    if (letter != ' ') return letter;
  }
  return '\0';
}

[[noreturn]] void EndWith(uint16_t exitCode) {
  gRun.exitCode = exitCode;
  EndProgram();
}

[[noreturn]] void Probe(char letter) {
  switch (letter) {
    case 'D': {
      uint16_t dividend = 1;
      const uint16_t divisor = 0;
      asm volatile("xorw %%dx, %%dx\n\tdivw %1" : "+a"(dividend) : "r"(divisor) : "dx", "cc");
      break;
    }
    case 'O': asm volatile("movb $0x7F, %%al\n\taddb $1, %%al\n\tinto" : : : "al", "cc"); break;
    case 'C': {
      uint16_t answer = 0x1A00;
      asm volatile("int $0x24" : "+a"(answer) : "D"(uint16_t{0x0107}) : "cc", "memory");
      const bool ignored = (answer & 0xFF) == 0;
      EndWith(ignored && gRun.error.criticalErrorRecorded ? gRun.error.criticalErrorCode : kFailed);
    }
    case 'N':
      asm volatile("fninit\n\tint $0x02" : : : "cc", "memory");
      EndWith(gRun.error.pendingNumericError == 0 ? 0 : kFailed);
    case 'K': asm volatile("int $0x09" : : : "cc", "memory"); EndWith(gRun.error.breakRequest == 0 ? 0 : kFailed);
    case 'S':
      EndWith(static_cast<uint16_t>(10 * static_cast<uint16_t>(LookUpSetting("87")) +
                                    static_cast<uint16_t>(LookUpSetting("CGASNOWCHK"))));
    default: break;
  }
  EndWith(kFailed);  // the fault did not end the program
}

}  // namespace

extern "C" void DosProgramStart() {
  StartUp();
  BeginRun();
  Probe(FirstLetterOfCommandTail());
}
