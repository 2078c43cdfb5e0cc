// FileServiceCall: the single path of every DOS file request of the channels.
//
// It clears the recorded critical-error code, makes the request, and answers the
// request's value or an error number: the critical error table's number when a
// critical error was recorded during the request (even when DOS reported
// success), otherwise the operating-system error table's number when DOS set
// carry (codes above 18 count as 0).
#pragma once

#include <stdint.h>

enum class FileFunction : uint8_t {
  Create = 0x3C,
  Open = 0x3D,
  Close = 0x3E,
  Read = 0x3F,
  Write = 0x40,
  MoveFilePointer = 0x42,
};

struct FileRequest {
  FileFunction function = FileFunction::Close;
  const char* name = nullptr;      // Create, Open
  uint16_t attribute = 0;          // Create
  uint8_t accessCode = 0;          // Open
  uint16_t handle = 0;             // Close, Read, Write, MoveFilePointer
  uint8_t* buffer = nullptr;       // Read
  const uint8_t* bytes = nullptr;  // Write
  uint16_t countBytes = 0;         // Read, Write
  uint8_t method = 0;              // MoveFilePointer
  uint32_t distance = 0;           // MoveFilePointer
};

struct FileOutcome {
  uint16_t errorNumber = 0;  // 0 when the request succeeded
  uint32_t value = 0;        // handle, byte count or file position
};

FileOutcome FileServiceCall(const FileRequest& request);

// The two translation tables.
uint16_t TranslateDosError(uint16_t dosErrorCode);
uint16_t TranslateCriticalError(uint8_t criticalErrorCode);

// The methods of a file-pointer move (42h): from the start, the current position
// or the end of the file.
constexpr uint8_t kMoveFromStart = 0;
constexpr uint8_t kMoveFromCurrent = 1;
constexpr uint8_t kMoveFromEnd = 2;

// Requests as the channels make them.
FileRequest CreateRequest(const char* name);
FileRequest OpenRequest(const char* name, uint8_t accessCode);
FileRequest CloseRequest(uint16_t handle);
FileRequest ReadRequest(uint16_t handle, uint8_t* buffer, uint16_t countBytes);
FileRequest WriteRequest(uint16_t handle, const uint8_t* bytes, uint16_t countBytes);
FileRequest MoveRequest(uint16_t handle, uint8_t method, uint32_t distance);

// FileServiceCall that raises the error number of a failed request.
uint32_t FileServiceOrRaise(const FileRequest& request);
