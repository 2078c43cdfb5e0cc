// The place of every call of the main sequence that can raise an error, and of
// every numeric check: the number that a fatal-error message names.
#pragma once

#include <stdint.h>

constexpr uint32_t kPlaceOpenMessageFile = 27;
constexpr uint32_t kPlaceFindMessageChannel = 36;
constexpr uint32_t kPlaceBindMessageRecord = 50;
constexpr uint32_t kPlaceFileLength = 61;
constexpr uint32_t kPlaceRecordCountCheck = 71;
constexpr uint32_t kPlaceReadRecord = 118;
constexpr uint32_t kPlaceReadRecordCheck = 120;
constexpr uint32_t kPlaceCreateGreetingFile = 145;
constexpr uint32_t kPlaceFirstClockReading = 148;
constexpr uint32_t kPlaceTextLeft = 153;
constexpr uint32_t kPlaceSecondClockReading = 156;
constexpr uint32_t kPlaceTextMid = 166;
constexpr uint32_t kPlaceTextJoin = 168;
constexpr uint32_t kPlaceTextToNumber = 170;
constexpr uint32_t kPlaceClockNumberCheck = 177;
constexpr uint32_t kPlaceMessageLineText = 472;
constexpr uint32_t kPlaceMessageLineEnd = 474;
constexpr uint32_t kPlaceClosingLineText = 487;
constexpr uint32_t kPlaceClosingLineEnd = 489;
constexpr uint32_t kPlaceCloseGreetingFile = 491;
// The places of the four greeting tests are rows of the greeting table.
