// The DOS file requests: create, open, close, read, write and move the file
// pointer (INT 21h 3Ch to 42h), each answering the carry flag and DOS's code.
// A critical error during a request reaches the program's interrupt 24h handler.
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace platform {
namespace {

using dos::DosRegisters;

FileReply Reply(bool carry, const DosRegisters& registers, uint32_t value) {
  FileReply reply;
  reply.failed = carry;
  if (carry) {
    reply.errorCode = registers.ax;
  } else {
    reply.value = value;
  }
  return reply;
}

// Inline, so that each request keeps its registers in registers.
[[gnu::always_inline]] inline FileReply Request(DosRegisters& registers) {
  const bool carry = dos::CallDos(registers);
  return Reply(carry, registers, registers.ax);
}

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  DosRegisters registers;
  registers.ax = 0x3C00;
  registers.cx = attribute;
  registers.dx = dos::NearOffset(name);
  return Request(registers);
}

FileReply OpenFile(const char* name, uint8_t accessCode) {
  DosRegisters registers;
  registers.ax = static_cast<uint16_t>(0x3D00 | accessCode);
  registers.dx = dos::NearOffset(name);
  return Request(registers);
}

FileReply CloseFile(uint16_t handle) {
  DosRegisters registers;
  registers.ax = 0x3E00;
  registers.bx = handle;
  const bool carry = dos::CallDos(registers);
  return Reply(carry, registers, 0);
}

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  DosRegisters registers;
  registers.ax = 0x3F00;
  registers.bx = handle;
  registers.cx = countBytes;
  registers.dx = dos::NearOffset(buffer);
  return Request(registers);
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  DosRegisters registers;
  registers.ax = 0x4000;
  registers.bx = handle;
  registers.cx = countBytes;
  registers.dx = dos::NearOffset(bytes);
  return Request(registers);
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  DosRegisters registers;
  registers.ax = static_cast<uint16_t>(0x4200 | method);
  registers.bx = handle;
  registers.cx = static_cast<uint16_t>(distance >> 16);
  registers.dx = static_cast<uint16_t>(distance & 0xFFFF);
  const bool carry = dos::CallDos(registers);
  return Reply(carry, registers, (uint32_t{registers.dx} << 16) | registers.ax);
}

void DiscardFilesBeingMade() {}  // DOS writes every file in place: there is nothing to give up

}  // namespace platform
