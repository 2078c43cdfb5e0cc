// The steps of the system that a file replaced whole is made of (see
// file_replacement.h for the rules they serve). Each system has one file of
// them, which the build chooses: platform/host/replacement_system_posix.cpp
// and platform/windows/replacement_system_win32.cpp. How a program keeps a
// signal from leaving a temporary file behind is the program's own: hello holds
// the signals off (platform/host/host_signals.cpp), hello-message removes the
// file from a handler (message_tool/replacement_guard_posix.cpp); on Windows,
// where a killed process cannot be stopped, a later run clears leftovers.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// A system's own code for a failure: an errno on POSIX, a Win32 error code on
// Windows. The caller turns it into its own terms (a DOS error, a message).
using SystemCode = uint32_t;

// A file as the system knows it: a descriptor, or a Win32 handle.
using SystemHandle = intptr_t;
constexpr SystemHandle kNoHandle = -1;

// Room for a name, the temporary name's sixteen bytes more included, and the
// system's code for a name that has no room (ENAMETOOLONG, or Windows's
// ERROR_FILENAME_EXCED_RANGE).
constexpr size_t kReplacementNameBytes = 4096;
extern const SystemCode kNameTooLong;

// How a step went. `Exists`, `Busy` and `Denied` are the answers the sequence
// acts on: a name taken, a file another process has open for a moment, a step
// the process is not allowed (after which the earlier file is written in place).
// `WhereItStands` is the sequence's own answer to a caller that asked for a
// temporary file only (FileReplacement::Ways): the file would be written where
// it stands, in place or through a device.
enum class Answer : uint8_t { Done, Exists, Busy, Denied, Failed, WhereItStands };
struct SystemOutcome {
  Answer answer = Answer::Done;
  SystemCode code = 0;  // the system's code, for every answer but Done
  bool done() const { return answer == Answer::Done; }
};

// What stands at the target's name, looked at without following a symbolic link.
enum class Standing : uint8_t {
  Missing,  // nothing
  File,     // a file this process may write
  Entry,    // a symbolic link (or a socket): replaced, never written through
  Device,   // a character device or a FIFO
  Refused,  // a folder, or a file this process may not write
};
struct Found {
  Standing standing = Standing::Missing;
  SystemCode refusal = 0;         // why, for Refused
  SystemHandle open = kNoHandle;  // POSIX: the file or device, open for reading and writing
  uint32_t mode = 0;              // POSIX: its mode; Windows: its attributes
  uint32_t ownerId = 0;           // POSIX: its owner and group
  uint32_t groupId = 0;
};

// Looks at `target` as it stands.
Found LookAt(const char* target);
// Closes what LookAt opened.
void Forget(Found& found);

// A number for the temporary name that differs from run to run.
uint32_t TemporaryNameSeed();
// Removes the temporary files that runs which were killed left beside the
// target (`prefix` is their name up to the digits), where that is safe.
void ClearLeftovers(const char* prefix);
// Whether `c` separates a folder from a name in the system's paths.
bool IsFolderSeparator(char c);

// Makes `name` anew (Exists when it is taken), open for reading and writing,
// no more open to others than `earlier` (on Windows: hidden and temporary).
SystemOutcome CreateExclusive(const char* name, const Found& earlier, SystemHandle& handle);
// Gives the new file what was set on the earlier one: Denied where the process
// may not (the earlier file is then written in place).
SystemOutcome TakeOver(const Found& earlier, SystemHandle handle);
// Sends what was written to the disk.
SystemOutcome Flush(SystemHandle handle);
SystemOutcome Close(SystemHandle handle);
// Moves `from` over `to`, replacing what is there; Busy while another process
// has `to` open, so that a pause and another try may do.
SystemOutcome MoveOver(const char* from, const char* to, const Found& earlier);
void PauseBeforeRetry(int attempt);
void Remove(const char* name);
// Sends the entry of `target` in its folder to the disk, where the process
// can: the file is in place whatever this meets.
void FlushFolderOf(const char* target);

// Opens the earlier file to be written in place, emptied.
SystemOutcome OpenInPlace(Found& earlier, const char* target, SystemHandle& handle);
// Writes the whole of the file `from` into the earlier file, in place.
SystemOutcome CopyInPlace(const char* from, Found& earlier, const char* target);
// Opens the device or FIFO at `target` for writing, without waiting.
SystemOutcome OpenDevice(Found& found, const char* target, SystemHandle& handle);

// The program's guard of its temporary file against signals that would end
// it: held from before the file is made (`TemporaryFileMade` names it once
// it exists, or says with nullptr that the earlier file is written in place
// instead) until after it is moved or removed.
void HoldEndingSignals();
void TemporaryFileMade(const char* name);
void ReleaseEndingSignals();

}  // namespace platform
