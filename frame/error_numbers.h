// The error numbers that the program's operations raise (its fatal errors).
#pragma once

#include <stdint.h>

// Names the numbers that RaiseError takes and ReportFatalError prints and turns into the exit
// code. They all lie below 256, so each reaches DOS unchanged, where a larger one would end as
// 255. Zero cannot serve as an error number: pendingNumericError uses it for none pending, and as
// an exit code it means a normal run.
constexpr uint16_t kErrorIllegalArgument = 5;
constexpr uint16_t kErrorOverflow = 6;
constexpr uint16_t kErrorOutOfMemory = 7;
constexpr uint16_t kErrorDivisionByZero = 11;
constexpr uint16_t kErrorOutOfStringMemory = 14;
constexpr uint16_t kErrorTextTooLong = 15;
constexpr uint16_t kErrorPrinterOutOfPaper = 27;
constexpr uint16_t kErrorFieldOverflow = 50;
constexpr uint16_t kErrorInternal = 51;
constexpr uint16_t kErrorFileNotFound = 53;
constexpr uint16_t kErrorBadChannel = 54;
constexpr uint16_t kErrorChannelAlreadyOpen = 55;
constexpr uint16_t kErrorDeviceFault = 57;
constexpr uint16_t kErrorDiskFull = 61;
constexpr uint16_t kErrorBadRecordNumber = 63;
constexpr uint16_t kErrorBadFileName = 64;
constexpr uint16_t kErrorTooManyFiles = 67;
constexpr uint16_t kErrorWriteProtected = 70;
constexpr uint16_t kErrorDriveNotReady = 71;
constexpr uint16_t kErrorDiskMedia = 72;
constexpr uint16_t kErrorRenameAcrossDisks = 74;
constexpr uint16_t kErrorAccessDenied = 75;
constexpr uint16_t kErrorPathNotFound = 76;
