// FileServiceCall and its two tables, read as they stand in the system's tables.
#include "channels/file_service.h"

#include "frame/error_numbers.h"
#include "frame/fatal_error.h"
#include "frame/run_state.h"
#include "platform/platform.h"

namespace {

// DOS error code (0 to 18) to error number.
constexpr uint16_t kDosErrorTable[platform::kDosErrorCodes] = {
    /* 0 no code          */ 51, /* 1 invalid function   */ 51, /* 2 file not found    */ 53,
    /* 3 path not found   */ 76, /* 4 too many open      */ 67, /* 5 access denied     */ 75,
    /* 6 invalid handle   */ 51, /* 7 MCBs destroyed     */ 51, /* 8 no memory         */ 7,
    /* 9 bad block        */ 51, /* 10 bad environment   */ 51, /* 11 bad format       */ 51,
    /* 12 bad access code */ 51, /* 13 invalid data      */ 51, /* 14 reserved         */ 51,
    /* 15 invalid drive   */ 53, /* 16 current directory */ 75, /* 17 not same device  */ 74,
    /* 18 no more files   */ 53,
};

// Critical-error code (0 to 15) to error number.
constexpr uint16_t kCriticalErrorTable[platform::kCriticalErrorCodes] = {
    /* 0 write-protected   */ 70, /* 1 unknown unit    */ 57, /* 2 drive not ready  */ 71,
    /* 3 unknown command   */ 51, /* 4 data error      */ 72, /* 5 bad request len  */ 51,
    /* 6 seek error        */ 72, /* 7 unknown media   */ 72, /* 8 sector not found */ 72,
    /* 9 out of paper      */ 27, /* 10 write fault    */ 72, /* 11 read fault      */ 72,
    /* 12 general failure  */ 57, /* 13 other          */ 51, /* 14 other           */ 51,
    /* 15 other            */ 51,
};

platform::FileReply Issue(const FileRequest& request) {
  switch (request.function) {
    case FileFunction::Create: return platform::CreateFile(request.name, request.attribute);
    case FileFunction::Open: return platform::OpenFile(request.name, request.accessCode);
    case FileFunction::Close: return platform::CloseFile(request.handle);
    case FileFunction::Read: return platform::ReadFile(request.handle, request.buffer, request.countBytes);
    case FileFunction::Write: return platform::WriteFile(request.handle, request.bytes, request.countBytes);
    case FileFunction::MoveFilePointer:
      return platform::MoveFilePointer(request.handle, request.method, request.distance);
  }
  return platform::FailedWith(platform::kDosInvalidFunction);
}

}  // namespace

uint16_t TranslateDosError(uint16_t dosErrorCode) {
  return kDosErrorTable[dosErrorCode < platform::kDosErrorCodes ? dosErrorCode : platform::kDosNoCode];
}

uint16_t TranslateCriticalError(uint8_t criticalErrorCode) {
  static_assert(platform::kCriticalErrorCodes == 0x10);
  return kCriticalErrorTable[criticalErrorCode & 0x0F];
}

FileOutcome FileServiceCall(const FileRequest& request) {
  gRun.error.criticalErrorRecorded = false;
  gRun.error.criticalErrorCode = 0;
  const platform::FileReply reply = Issue(request);
  FileOutcome outcome;
  if (gRun.error.criticalErrorRecorded) {
    outcome.errorNumber = TranslateCriticalError(gRun.error.criticalErrorCode);
  } else if (reply.failed) {
    outcome.errorNumber = TranslateDosError(reply.errorCode);
  } else {
    outcome.value = reply.value;
  }
  return outcome;
}

uint32_t FileServiceOrRaise(const FileRequest& request) {
  const FileOutcome outcome = FileServiceCall(request);
  if (outcome.errorNumber != 0) RaiseError(outcome.errorNumber);
  return outcome.value;
}

FileRequest CreateRequest(const char* name) {
  FileRequest request;
  request.function = FileFunction::Create;
  request.name = name;
  request.attribute = 0;  // a normal file
  return request;
}

FileRequest OpenRequest(const char* name, uint8_t accessCode) {
  FileRequest request;
  request.function = FileFunction::Open;
  request.name = name;
  request.accessCode = accessCode;
  return request;
}

FileRequest CloseRequest(uint16_t handle) {
  FileRequest request;
  request.function = FileFunction::Close;
  request.handle = handle;
  return request;
}

FileRequest ReadRequest(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  FileRequest request;
  request.function = FileFunction::Read;
  request.handle = handle;
  request.buffer = buffer;
  request.countBytes = countBytes;
  return request;
}

FileRequest WriteRequest(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  FileRequest request;
  request.function = FileFunction::Write;
  request.handle = handle;
  request.bytes = bytes;
  request.countBytes = countBytes;
  return request;
}

FileRequest MoveRequest(uint16_t handle, uint8_t method, uint32_t distance) {
  FileRequest request;
  request.function = FileFunction::MoveFilePointer;
  request.handle = handle;
  request.method = method;
  request.distance = distance;
  return request;
}
