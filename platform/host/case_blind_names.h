// DOS names found on a host whose names tell case apart: for each part of a
// path the lower-case name is tried first, then the name as given, then the
// first entry of the directory (in byte order) that matches without regard to
// case. A file that has to be made gets the lower-case name. Only POSIX here;
// the directory is listed through the host's table of system calls.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/platform.h"

namespace platform {

// A host path is never longer than the DOS name it comes from: each part keeps
// its length and a run of separators becomes one slash. The channels hand over
// names of at most 255 bytes, so a path and its ending zero fit in 256, and a
// longer name is refused as a path that is not found. Small enough that a
// request's path lies in one page with the files being made.
constexpr size_t kPathBytes = 256;

// A host path being built, part by part.
struct HostPath {
  // The lengths come first, so that a short path and its lengths lie in one page.
  size_t length = 0;
  size_t partStart = 0;        // where the last part begins
  char text[kPathBytes] = {};  // only the first `length` bytes and their ending zero are used

  void Clear() {
    text[0] = 0;
    length = 0;
    partStart = 0;
  }
  bool Append(const char* part, size_t partLength);
  // Every name tried for a part has the part's own length (a scan matches whole
  // names only), so the caller says it and no strlen is needed.
  void ReplaceLastPart(const char* part, size_t partLength);
  void ReplaceLastPartLowered(const char* part, size_t partLength);
  // The names tried for a part, in turn: the lower-case name, then the name as
  // given; false once both have been tried.
  bool TryName(int turn, const char* part, size_t partLength) {
    if (turn == 0) ReplaceLastPartLowered(part, partLength);
    if (turn == 1) ReplaceLastPart(part, partLength);
    return turn < 2;
  }
};

// How the look-up of a name ended.
enum class NameFound : uint8_t {
  ByTry,    // a name tried: the try has its own answer
  ByScan,   // another case of the name, found by a scan: `path` holds it
  Nowhere,  // no such name: `path` holds the lower-case name that a new file gets
  Failed,   // the look-up itself failed: `failure` says how
};
struct NameLookup {
  NameFound found = NameFound::Nowhere;
  FileReply failure;
};

// Resolves the directories of `dosName` into `path` (which must be clear) and
// leaves its last part in `lastPart`: 0, or DOS's "path not found".
uint16_t ResolveDirectories(const char* dosName, HostPath& path, const char*& lastPart, size_t& lastLength);
// Looks the last part of `path` (`part`, as given) up by a scan of its directory.
NameLookup ScanForLastPart(HostPath& path, const char* part, size_t partLength);

// Looks `dosName` up into `path`: its directories, then its last part as
// `tryName` finds it, then by a scan. `tryName(hostName)` answers true when
// the name exists or the try failed otherwise (it keeps its answer itself),
// false when there is no such name.
template <typename TryName>
NameLookup LookUpName(const char* dosName, HostPath& path, TryName&& tryName) {
  path.Clear();
  const char* part = nullptr;
  size_t partLength = 0;
  NameLookup failed{NameFound::Failed, FailedWith(kDosPathNotFound)};
  const uint16_t pathError = ResolveDirectories(dosName, path, part, partLength);
  if (pathError != 0) return failed;
  if (!path.Append(part, partLength)) return failed;
  for (int turn = 0; path.TryName(turn, part, partLength); ++turn) {
    if (tryName(static_cast<const char*>(path.text))) return NameLookup{NameFound::ByTry, {}};
  }
  return ScanForLastPart(path, part, partLength);
}

// The DOS code of a name that exists but cannot be opened as "not found": a
// symbolic link whose target is missing, "path not found" when the target's
// directory is missing too, "file not found" otherwise.
uint16_t MissingLinkTargetCode(const HostPath& path);

}  // namespace platform
