// DOS names looked up without regard to case (case_blind_names.h). Only POSIX
// here, through the host's table of system calls.
//
// Existence is asked with access, never with the stat family: its newer symbol
// version would cost the dynamic loader a check of its own at every start. A
// directory is read through the table's listing on a buffer of the scan's own:
// the C library's directory streams would take heap memory and three
// functions of their own to bind at the first scan.
#include "platform/host/case_blind_names.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "frame/bytes.h"
#include "platform/host/errno_answers.h"
#include "platform/host/name_text.h"
#include "platform/host/system_calls.h"

namespace platform {
namespace {

// Without a branch: an upper-case letter gains the bit that makes it lower case.
char LowerCase(char c) {
  const bool upper = static_cast<unsigned char>(c - 'A') < 26;
  return static_cast<char>(c | (upper ? 0x20 : 0));
}
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(const char* a, const char* b, size_t length) {
  for (size_t index = 0; index < length; ++index) {
    if (LowerCase(a[index]) != LowerCase(b[index])) return false;
  }
  return a[length] == 0;
}

// What a scan of a directory found: whether a name matched, or the errno of a
// directory that could not be read to the end (0 when it could).
struct Scan {
  bool found = false;
  int failure = 0;
};

// Room for the target of a symbolic link, which the system does not keep to
// the length of a DOS name.
constexpr size_t kLinkTargetBytes = 4096;

// The bytes of the listing read at a time: room for some forty entries, and
// little enough stack that a scan touches no page of it that the run has not.
constexpr size_t kListingBytes = 1024;

// The directory of `path`'s last part, opened for its listing: a descriptor,
// or minus the errno. Its name is the path up to the last part, ended there
// for the open and then put back.
int OpenDirectoryOf(HostPath& path) {
  const char kept = path.text[path.partStart];
  path.text[path.partStart] = 0;
  const char* const name = path.partStart == 0 ? "." : path.text;
  int answer = -EINTR;
  while (answer == -EINTR) answer = System().openName(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  path.text[path.partStart] = kept;
  return answer;
}

// The first entry of the directory of `path`'s last part (in byte order) whose
// name matches `givenPart` without regard to case. A directory that cannot be
// read says nothing about the names in it, so its failure is kept apart from
// "no such name".
Scan ScanDirectory(HostPath& path, const char* givenPart, size_t partLength, char (&found)[256]) {
  const int directory = OpenDirectoryOf(path);
  Scan scan;
  if (directory < 0) {
    scan.failure = -directory;
    return scan;
  }
  alignas(8) char listing[kListingBytes];
  bool any = false;
  for (;;) {
    const long got = System().listDirectory(directory, listing, sizeof listing);
    if (got == -EINTR) continue;
    if (got <= 0) {
      if (got < 0) scan.failure = static_cast<int>(-got);
      break;
    }
    for (long at = 0; at + static_cast<long>(kListedNameAt) < got;) {
      uint16_t entryLength = 0;
      memcpy(&entryLength, listing + at + kListedLengthAt, sizeof entryLength);
      const char* name = listing + at + kListedNameAt;
      at += entryLength > 0 ? entryLength : got;  // a listing never holds an empty entry
      if (!SameIgnoringCase(name, givenPart, partLength)) continue;
      if (!any || CompareNames(name, found) < 0) {
        const size_t length = LengthWithin(name, sizeof found - 1);
        memcpy(found, name, length);
        found[length] = 0;
        any = true;
      }
    }
  }
  System().close(directory);
  scan.found = any && scan.failure == 0;
  return scan;
}

// Looks a directory part of `path` up without regard to case: the lower-case
// name, the name as given, then a scan; answers whether it exists.
bool ResolveDirectoryPart(HostPath& path, const char* givenPart, size_t partLength) {
  for (int turn = 0; path.TryName(turn, givenPart, partLength); ++turn) {
    if (System().access(path.text, F_OK) == 0) return true;
  }
  char found[256] = {};
  if (!ScanDirectory(path, givenPart, partLength, found).found) return false;
  path.ReplaceLastPart(found, partLength);
  return true;
}

}  // namespace

bool HostPath::Append(const char* part, size_t partLength) {
  const bool needsSlash = length > 0 && text[length - 1] != '/';
  if (length + (needsSlash ? 1 : 0) + partLength + 1 > kPathBytes) return false;
  if (needsSlash) text[length++] = '/';
  partStart = length;
  memcpy(text + length, part, partLength);
  length += partLength;
  text[length] = 0;
  return true;
}

void HostPath::ReplaceLastPart(const char* part, size_t partLength) {
  length = partStart;
  memcpy(text + length, part, partLength);
  length += partLength;
  text[length] = 0;
}

// Eight bytes a step where the path has room for the word that holds the last
// ones: the bytes past the part are put right by its ending zero, or are past it.
void HostPath::ReplaceLastPartLowered(const char* part, size_t partLength) {
  length = partStart;
  if (length + partLength + 8 <= kPathBytes) {
    memcpy(text + length, part, partLength);
    for (size_t at = 0; at < partLength; at += 8) {
      uint64_t word = 0;
      memcpy(&word, text + length + at, 8);
      word |= LetterCaseBits(word, 'A', 'Z');
      memcpy(text + length + at, &word, 8);
    }
  } else {
    for (size_t index = 0; index < partLength; ++index) text[length + index] = LowerCase(part[index]);
  }
  length += partLength;
  text[length] = 0;
}

uint16_t ResolveDirectories(const char* dosName, HostPath& path, const char*& lastPart, size_t& lastLength) {
  const char* at = dosName;
  if (IsSeparator(*at)) {
    path.Append("/", 1);
    path.length = 1;
    while (IsSeparator(*at)) ++at;
  }
  for (;;) {
    const char* end = at;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    const size_t partLength = static_cast<size_t>(end - at);
    if (partLength == 0) return kDosPathNotFound;  // no name, or one that ends in a separator
    if (*end == 0) {
      lastPart = at;
      lastLength = partLength;
      return 0;
    }
    if (!path.Append(at, partLength)) return kDosPathNotFound;
    const bool dots = (partLength == 1 && at[0] == '.') || (partLength == 2 && at[0] == '.' && at[1] == '.');
    if (!dots && !ResolveDirectoryPart(path, at, partLength)) return kDosPathNotFound;
    at = end;
    while (IsSeparator(*at)) ++at;
  }
}

// Creating a file beside one that could not be listed might make a second
// file of the same name in another case, or empty the one there is.
NameLookup ScanForLastPart(HostPath& path, const char* part, size_t partLength) {
  char found[256] = {};
  const Scan scan = ScanDirectory(path, part, partLength, found);
  // A directory that is gone has its path not found.
  if (scan.failure == ENOENT) return NameLookup{NameFound::Failed, FailedWith(kDosPathNotFound)};
  if (scan.failure != 0) return NameLookup{NameFound::Failed, FailedWithErrno(scan.failure)};
  if (!scan.found) {
    path.ReplaceLastPartLowered(part, partLength);
    return NameLookup{NameFound::Nowhere, {}};
  }
  path.ReplaceLastPart(found, partLength);
  return NameLookup{NameFound::ByScan, {}};
}

uint16_t MissingLinkTargetCode(const HostPath& path) {
  char target[kLinkTargetBytes];
  const ssize_t length = System().readlink(path.text, target, sizeof target - 1);
  if (length <= 0) return kDosFileNotFound;
  target[length] = 0;
  char* slash = LastSlash(target);
  if (slash == nullptr) return kDosFileNotFound;  // the target is in the link's own directory
  *slash = 0;
  // The target's directory, relative to the link's own directory unless absolute.
  char directory[kPathBytes + kLinkTargetBytes];
  const size_t prefix = target[0] == '/' ? 0 : path.partStart;
  memcpy(directory, path.text, prefix);
  const size_t targetLength = strlen(target);
  memcpy(directory + prefix, target, targetLength);
  // With a slash at its end the name resolves only to a directory ("/" for a
  // target at the root).
  memcpy(directory + prefix + targetLength, "/", 2);
  return System().access(directory, F_OK) == 0 ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace platform
