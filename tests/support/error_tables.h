// The system's two translation tables, written out once for the tests from
// the tables they come from, apart from the program's own (channels/
// file_service.cpp): a test that compares the program with them finds a
// changed row in either. Nothing here calls the code under test.
#pragma once

#include <stdint.h>

namespace expected {

// DOS error code (0 to 18) to error number; a code above 18 counts as 0.
constexpr uint16_t kDosErrorNumbers[19] = {
    /* 0 no code          */ 51, /* 1 invalid function   */ 51, /* 2 file not found    */ 53,
    /* 3 path not found   */ 76, /* 4 too many open      */ 67, /* 5 access denied     */ 75,
    /* 6 invalid handle   */ 51, /* 7 MCBs destroyed     */ 51, /* 8 no memory         */ 7,
    /* 9 bad block        */ 51, /* 10 bad environment   */ 51, /* 11 bad format       */ 51,
    /* 12 bad access code */ 51, /* 13 invalid data      */ 51, /* 14 reserved         */ 51,
    /* 15 invalid drive   */ 53, /* 16 current directory */ 75, /* 17 not same device  */ 74,
    /* 18 no more files   */ 53,
};

// Critical-error code (0 to 15) to error number.
constexpr uint16_t kCriticalErrorNumbers[16] = {
    /* 0 write-protected   */ 70, /* 1 unknown unit    */ 57, /* 2 drive not ready  */ 71,
    /* 3 unknown command   */ 51, /* 4 data error      */ 72, /* 5 bad request len  */ 51,
    /* 6 seek error        */ 72, /* 7 unknown media   */ 72, /* 8 sector not found */ 72,
    /* 9 out of paper      */ 27, /* 10 write fault    */ 72, /* 11 read fault      */ 72,
    /* 12 general failure  */ 57, /* 13 other          */ 51, /* 14 other           */ 51,
    /* 15 other            */ 51,
};

constexpr uint16_t DosErrorNumber(unsigned code) { return kDosErrorNumbers[code < 19 ? code : 0]; }
constexpr uint16_t CriticalErrorNumber(unsigned code) { return kCriticalErrorNumbers[code & 0x0F]; }

}  // namespace expected
