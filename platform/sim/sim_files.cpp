// The simulated PC's DOS file requests: an in-memory file system with faults.
//
// Names are matched as DOS matches them, in upper case; a create gives the file
// its attribute (read-only or not). Every request is logged;
// an armed fault makes a request fail with a DOS error code, or report a
// critical error to whatever interrupt 24h holds and then do nothing.
#include <algorithm>
#include <cctype>

#include "frame/handlers.h"
#include "platform/platform.h"
#include "platform/sim/sim_pc.h"

namespace platform {
namespace {

using sim::Pc;

std::string Upper(const char* name) {
  std::string text(name);
  // toupper is defined only for unsigned char values and EOF, so a character of 80h or above has
  // to lose its sign first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Compares only the part before the last backslash, and exactly: "C:\DATA\OUT.TXT" looks for
// "C:\DATA", and "C:\OUT.TXT" for "C:". Callers pass the upper-case key, so the entries of
// `directories` must be in upper case to match. A name without a backslash needs no entry.
bool DirectoryExists(const std::string& name) {
  const size_t separator = name.find_last_of('\\');
  if (separator == std::string::npos) return true;
  const std::string directory = name.substr(0, separator);
  const auto& known = Pc().directories;
  return std::find(known.begin(), known.end(), directory) != known.end();
}

// Logs the request, runs the test's hook, and answers an armed fault if any.
std::optional<FileReply> Begin(sim::FileRequestRecord record) {
  sim::Machine& pc = Pc();
  // Logged before anything can go wrong, so a request that fails still counts; its 1-based number
  // is the size of the log after this push.
  pc.requests.push_back(record);
  const uint32_t number = static_cast<uint32_t>(pc.requests.size());
  // The hook runs before the Ctrl-C check and the fault search, so a Ctrl-C or a fault that it
  // sets up can still strike this same request.
  if (pc.beforeRequest) pc.beforeRequest(number);
  // This may end the process by a jump; the record then stays without a result and the caller
  // never resumes.
  sim::DosRequestBegins();
  for (const sim::Fault& fault : pc.faults) {
    // The first fault in the list with this number decides; a later one with the same number is
    // not reached.
    if (fault.request != number) continue;
    if (fault.kind == sim::FaultKind::DosError) return FailedWith(fault.code);
    // A critical error: DOS calls interrupt 24h; the program's handler answers ignore.
    if (pc.vectors[0x24] == HandlerAddress(Vector::CriticalError)) {
      CriticalErrorHandler(fault.code);
    } else {
      pc.passedOn.push_back(0x24);
    }
    // An ignored read or write claims the full count: a write of 512 bytes answers 512 though no
    // byte was stored. The other functions answer 0, so an ignored open reports success with
    // handle 0 and enters nothing in the handle table.
    return SucceededWith(record.function == 0x40 || record.function == 0x3F ? record.countOrDistance : 0);
  }
  return std::nullopt;
}

// Each reply of a request passes through here, so that the log holds what the program was told.
// The newest record is the one filled in, so a `beforeRequest` hook must not make a file request
// of its own: the result would land in the wrong record.
FileReply Finish(FileReply reply) {
  sim::FileRequestRecord& record = Pc().requests.back();
  record.failed = reply.failed;
  record.errorCode = reply.errorCode;
  record.value = reply.value;
  return reply;
}

// With a limit of 20 the twentieth handle is still given and the twenty-first refused. Create asks
// this before it touches the file, so a refusal there leaves the earlier contents whole.
std::optional<FileReply> CheckHandleRoom() {
  if (Pc().handles.size() >= Pc().handleLimit) return FailedWith(kDosTooManyOpenFiles);
  return std::nullopt;
}

uint16_t NewHandle(const std::string& name, bool canRead, bool canWrite) {
  sim::Machine& pc = Pc();
  // The number counts up and a close does not give it back, so a handle used after its close is
  // reported as invalid instead of reaching a newer file (until the 16 bits wrap).
  const uint16_t handle = pc.nextHandle++;
  pc.handles[handle] = sim::OpenHandle{name, 0, canRead, canWrite};
  return handle;
}

}  // namespace

FileReply CreateFile(const char* name, uint16_t attribute) {
  sim::FileRequestRecord record;
  record.function = 0x3C;
  record.name = name;
  record.accessOrMethod = static_cast<uint8_t>(attribute);
  if (auto fault = Begin(record)) return Finish(*fault);
  const std::string key = Upper(name);
  // The order of the checks settles which error is answered when several apply: missing directory,
  // then no free handle, then read-only file.
  if (!DirectoryExists(key)) return Finish(FailedWith(kDosPathNotFound));
  if (auto full = CheckHandleRoom()) return Finish(*full);
  auto& files = Pc().files;
  auto existing = files.find(key);
  if (existing != files.end()) {
    if (existing->second.readOnly) return Finish(FailedWith(kDosAccessDenied));
    // The old bytes return to the disk before the clear, while their number is still known:
    // truncating a 100-byte file with 50 bytes free leaves 150 free.
    if (Pc().diskFreeBytes) *Pc().diskFreeBytes += existing->second.bytes.size();
    existing->second.bytes.clear();
  } else {
    files[key] = sim::File{};
  }
  // The file gets the attribute asked for: bit 0 makes it read-only.
  files[key].readOnly = (attribute & 1) != 0;
  // The new handle can write even if the attribute has just made the file read-only: writes look
  // at the handle's rights, not at the file. The attribute bites at the next create, or at an open
  // for writing.
  return Finish(SucceededWith(NewHandle(key, true, true)));
}

FileReply OpenFile(const char* name, uint8_t accessCode) {
  sim::FileRequestRecord record;
  record.function = 0x3D;
  record.name = name;
  record.accessOrMethod = accessCode;
  if (auto fault = Begin(record)) return Finish(*fault);
  const std::string key = Upper(name);
  if (!DirectoryExists(key)) return Finish(FailedWith(kDosPathNotFound));
  // The low three bits choose the access and the rest are ignored here, so 42h opens as 2. The log
  // keeps the whole code.
  const uint8_t access = accessCode & 0x07;
  if (access > 2) return Finish(FailedWith(kDosInvalidAccessCode));
  auto existing = Pc().files.find(key);
  if (existing == Pc().files.end()) return Finish(FailedWith(kDosFileNotFound));
  if (existing->second.readOnly && access != 0) return Finish(FailedWith(kDosAccessDenied));
  if (auto full = CheckHandleRoom()) return Finish(*full);
  // Access 0 reads, 1 writes and 2 does both, hence reading unless 1 and writing unless 0.
  return Finish(SucceededWith(NewHandle(key, access != 1, access != 0)));
}

FileReply CloseFile(uint16_t handle) {
  sim::FileRequestRecord record;
  record.function = 0x3E;
  record.handle = handle;
  if (auto fault = Begin(record)) return Finish(*fault);
  // erase answers how many entries it removed; 0 means the handle is not open, as after an earlier
  // close.
  if (Pc().handles.erase(handle) == 0) return Finish(FailedWith(kDosInvalidHandle));
  return Finish(SucceededWith(0));
}

FileReply ReadFile(uint16_t handle, uint8_t* buffer, uint16_t countBytes) {
  sim::FileRequestRecord record;
  record.function = 0x3F;
  record.handle = handle;
  record.countOrDistance = countBytes;
  if (auto fault = Begin(record)) return Finish(*fault);
  auto open = Pc().handles.find(handle);
  if (open == Pc().handles.end()) return Finish(FailedWith(kDosInvalidHandle));
  if (!open->second.canRead) return Finish(FailedWith(kDosAccessDenied));
  // The handle holds the file's name and the lookup is made afresh for each request, so handles
  // open on one file see each other's writes and truncations.
  const std::vector<uint8_t>& bytes = Pc().files[open->second.name].bytes;
  const uint64_t position = open->second.position;
  uint32_t delivered = 0;
  // The pointer may stand at or beyond the end after a move; this test keeps the unsigned
  // subtraction from wrapping, and such a read succeeds with 0 bytes. Near the end a read is cut
  // short: 10 bytes, position 8, count 512 delivers 2.
  if (position < bytes.size()) {
    delivered = static_cast<uint32_t>(std::min<uint64_t>(countBytes, bytes.size() - position));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), delivered, buffer);
  }
  open->second.position += delivered;
  return Finish(SucceededWith(delivered));
}

FileReply WriteFile(uint16_t handle, const uint8_t* bytes, uint16_t countBytes) {
  sim::FileRequestRecord record;
  record.function = 0x40;
  record.handle = handle;
  record.countOrDistance = countBytes;
  if (auto fault = Begin(record)) return Finish(*fault);
  auto open = Pc().handles.find(handle);
  if (open == Pc().handles.end()) return Finish(FailedWith(kDosInvalidHandle));
  if (!open->second.canWrite) return Finish(FailedWith(kDosAccessDenied));
  std::vector<uint8_t>& file = Pc().files[open->second.name].bytes;
  const uint64_t position = open->second.position;
  uint64_t count = countBytes;
  if (Pc().diskFreeBytes) {
    const uint64_t end = position + count;
    // Only bytes past the present end use up disk space. With a 100-byte file, position 90 and 30
    // bytes to write, the growth is 20; if 5 bytes are free, the count drops by 15 to 15 and the
    // file ends at 105.
    const uint64_t growth = end > file.size() ? end - file.size() : 0;
    if (growth > *Pc().diskFreeBytes) count -= growth - *Pc().diskFreeBytes;
  }
  if (position + count > file.size()) {
    // Charged before the resize, because the sum needs the old size.
    if (Pc().diskFreeBytes) *Pc().diskFreeBytes -= position + count - file.size();
    // A write beyond the end fills the gap with zeros: 4 bytes at position 20 of a 10-byte file
    // make it 24 long, with bytes 10 to 19 zero.
    file.resize(static_cast<size_t>(position + count), 0);
  }
  std::copy_n(bytes, count, file.begin() + static_cast<std::ptrdiff_t>(position));
  open->second.position += static_cast<uint32_t>(count);
  // A full disk gives no error code: the request succeeds with a smaller count, which the caller
  // has to compare with what it asked for.
  return Finish(SucceededWith(static_cast<uint32_t>(count)));
}

FileReply MoveFilePointer(uint16_t handle, uint8_t method, uint32_t distance) {
  sim::FileRequestRecord record;
  record.function = 0x42;
  record.handle = handle;
  record.accessOrMethod = method;
  record.countOrDistance = distance;
  if (auto fault = Begin(record)) return Finish(*fault);
  auto open = Pc().handles.find(handle);
  if (open == Pc().handles.end()) return Finish(FailedWith(kDosInvalidHandle));
  const int64_t size = static_cast<int64_t>(Pc().files[open->second.name].bytes.size());
  int64_t position = 0;
  switch (method) {
    // From the start the distance is unsigned; the two other methods take the same 32 bits as
    // signed, so FFFFFFF6h is -10 and moves from position 30 to 20.
    case 0: position = distance; break;
    case 1: position = int64_t{open->second.position} + static_cast<int32_t>(distance); break;
    case 2: position = size + static_cast<int32_t>(distance); break;
    // Returns before the assignment below, so an unknown method leaves the pointer where it was.
    default: return Finish(FailedWith(kDosInvalidFunction));
  }
  open->second.position = static_cast<uint32_t>(position);  // DOS keeps 32 bits
  return Finish(SucceededWith(open->second.position));
}

// The simulated PC writes in place, as DOS does; it notes that the frame said so.
void DiscardFilesBeingMade() { Pc().filesDiscarded = true; }

}  // namespace platform

namespace sim {

// Failed requests are counted too, since they are logged before their outcome is known.
uint32_t CountRequests(uint8_t function) {
  return static_cast<uint32_t>(
      std::count_if(Pc().requests.begin(), Pc().requests.end(),
                    [function](const FileRequestRecord& r) { return r.function == function; }));
}

}  // namespace sim
