// The DOS program's usage text, which command_line.S writes for "/?", and the
// hand-over to the program's own entry that it makes for any other command line.
#define HELLO_LINE_END "\r\n"

#include "greeting/main_sequence.h"
#include "platform/common/program_help.h"

#include <stdint.h>

extern "C" {

extern const char kDosHelp[];
extern const uint16_t kDosHelpBytes;
[[noreturn]] void DosRunProgram();

const char kDosHelp[] =
    "Usage: HELLO [/?]" HELLO_LINE_END HELLO_PROGRAM_DESCRIPTION "Manual: DOC\\HELLO\\README.TXT" HELLO_LINE_END;
const uint16_t kDosHelpBytes = sizeof kDosHelp - 1;

void DosRunProgram() { ProgramEntry(); }

}  // extern "C"
