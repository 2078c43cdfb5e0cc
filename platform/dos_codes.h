// DOS's error codes and critical-error codes, named once for every backend,
// the simulated PC and the channels: the codes a file request answers with
// (AX after a request that set the carry) and the codes that a critical error
// reports to interrupt 24h (the low byte of DI). The channels turn both into
// the program's error numbers (channels/file_service.cpp).
#pragma once

#include <stdint.h>

namespace platform {

// DOS error codes (0 to 18 are those the channels translate).
constexpr uint16_t kDosNoCode = 0;  // a failure that no DOS code says better
constexpr uint16_t kDosInvalidFunction = 1;
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDosInsufficientMemory = 8;
constexpr uint16_t kDosInvalidAccessCode = 12;
constexpr uint16_t kDosNotSameDevice = 17;
constexpr uint16_t kDosErrorCodes = 19;

// Critical-error codes (0 to 15).
constexpr uint8_t kCriticalWriteProtected = 0;
constexpr uint8_t kCriticalDriveNotReady = 2;
constexpr uint8_t kCriticalWriteFault = 10;
constexpr uint8_t kCriticalReadFault = 11;
constexpr uint8_t kCriticalGeneralFailure = 12;
constexpr uint8_t kCriticalErrorCodes = 16;

}  // namespace platform
