// The table of the rules by which a file is replaced whole, and how a case is
// set up and checked on a POSIX host (the wine suite's cases run here too: a
// Windows program under wine sees the same folder).
#include "tests/support/replacement_cases.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "tests/support/program_run.h"

namespace replacement {
namespace fs = std::filesystem;

// clang-format off
const std::vector<Case> kCases = {
    // A new file gets the mode of the umask; nothing was there to keep.
    {.name = "NewFile", .onWindows = true},
    // A file replaced keeps what was set on it.
    {.name = "PrivateFile", .standing = Standing::File, .mode = 0600},
    {.name = "GroupWritableFile", .standing = Standing::File, .mode = 0664},
    {.name = "FileWithAttributes", .standing = Standing::File, .mode = 0640, .attributes = true},
    // Windows's attributes: a hidden file stays hidden (elsewhere its mark is
    // an extended attribute like any other).
    {.name = "HiddenFile", .standing = Standing::File, .hidden = true, .onWindows = true},
    // Root gives the new file to the earlier one's owner.
    {.name = "AnothersFileRunByRoot", .standing = Standing::File, .mode = 0640, .owner = Owner::Other,
     .runByRoot = true},
    // A user who may write another's file but not give a file away rewrites
    // it in place, so it stays its owner's (and the runs of that owner go on).
    {.name = "AnothersFileInAStickyFolder", .standing = Standing::File, .mode = 0666, .owner = Owner::Other,
     .folder = Folder::Sticky, .expect = Expect::InPlace},
    {.name = "AnothersFileInASharedGroupFolder", .standing = Standing::File, .mode = 0664, .owner = Owner::Other,
     .folder = Folder::SharedGroup, .expect = Expect::InPlace},
    // A folder that may not be written takes no temporary file.
    {.name = "OwnFileInAFolderThatMayNotBeWritten", .standing = Standing::File, .folder = Folder::NotWritable,
     .expect = Expect::InPlace, .onWindows = true},
    // What may not be written is refused as writing it in place would be.
    {.name = "ReadOnlyFile", .standing = Standing::File, .mode = 0444, .expect = Expect::Refused, .onWindows = true},
    {.name = "Directory", .standing = Standing::Directory, .expect = Expect::Refused, .onWindows = true},
    // A FIFO or a device is written where it stands, never replaced; a FIFO
    // that nobody reads is refused at once.
    {.name = "FifoWithAReader", .standing = Standing::FifoWithReader, .expect = Expect::Written},
    {.name = "FifoWithoutAReader", .standing = Standing::FifoWithoutReader, .expect = Expect::Refused},
    {.name = "NullDevice", .standing = Standing::NullDevice, .expect = Expect::Written},
    // Temporary files that killed runs left never stop a run (Windows clears
    // the old ones; elsewhere they stay as they were).
    {.name = "LeftoversOfKilledRuns", .standing = Standing::File, .leftovers = 300, .onWindows = true},
};
// clang-format on

namespace {

const std::string kEarlierBytes = "the earlier file\r\n";
const char* const kPlainAttribute = "user.hello";
const char* const kAccessList = "system.posix_acl_access";
// Where wine keeps a file's hidden and system attributes: "0x" and their bits in hexadecimal.
const char* const kDosAttributes = "user.DOSATTRIB";
const std::string kHiddenMark = "0x2";

bool SuiteIsRoot() { return geteuid() == 0; }
uid_t RunnerUser() { return SuiteIsRoot() ? kRunnerWhenRoot : getuid(); }
gid_t RunnerGroup() { return SuiteIsRoot() ? kSharedGroup : getgid(); }

// An access control list as the kernel stores it: its version, then entries of
// a tag, the permissions and an id. The owner may read and write, the other
// user read, the group read, nobody else anything.
std::string AccessListGrantingTheOtherUser() {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  constexpr uint32_t kVersion = 2, kNoId = 0xFFFFFFFFu;
  const Entry entries[] = {
      {0x01, 6, kNoId}, {0x02, 4, kOtherUser}, {0x04, 4, kNoId}, {0x10, 4, kNoId}, {0x20, 0, kNoId}};
  std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
  value.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return value;
}

std::map<std::string, std::string> Attributes(const fs::path& path) {
  std::map<std::string, std::string> values;
  for (const char* name : {kPlainAttribute, kAccessList, kDosAttributes}) {
    char value[1024];
    const ssize_t length = lgetxattr(path.c_str(), name, value, sizeof value);
    if (length >= 0) values[name] = std::string(value, static_cast<size_t>(length));
  }
  return values;
}

struct Status {
  ino_t inode = 0;
  mode_t mode = 0;  // type and permissions
  uid_t owner = 0;
  gid_t group = 0;
};
std::optional<Status> StatusOf(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  return Status{status.st_ino, status.st_mode, status.st_uid, status.st_gid};
}

void Own(const fs::path& path, uid_t user, gid_t group) {
  if (SuiteIsRoot()) {
    ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path << ": " << strerror(errno);
  }
}

// What a run that failed part way leaves: everything as it was.
void ExpectUntouched(int exitCode, const std::optional<Status>& before, const std::optional<Status>& after,
                     const fs::path& target, int reader) {
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(after.has_value(), before.has_value()) << "the name is there only before or after the run";
  if (!before.has_value()) return;
  EXPECT_EQ(after->inode, before->inode);
  EXPECT_EQ(after->mode, before->mode);
  if (S_ISREG(before->mode)) {
    EXPECT_EQ(e2e::ReadFile(target), kEarlierBytes);
  }
  if (reader >= 0) {
    char taken[1];
    EXPECT_LE(read(reader, taken, sizeof taken), 0) << "a FIFO's reader got bytes of a failed run";
  }
}

}  // namespace

std::set<std::string> NamesBeginning(const fs::path& folder, const std::string& prefix) {
  std::set<std::string> names;
  for (const std::string& name : e2e::DirectoryNames(folder)) {
    if (name.rfind(prefix, 0) == 0) names.insert(name);
  }
  return names;
}

Program HelloNote() {
  const std::string message = e2e::Records(4);
  Program program;
  program.target = "hello.bb";
  program.newBytes = e2e::NoteAt(message, kHelloMoment);
  program.prepare = [message](const fs::path& folder) { e2e::WriteFile(folder / "message", message); };
  return program;
}

Program ToolOutput() {
  Program program;
  program.target = "message";
  program.newBytes = e2e::Record("one") + e2e::Record("two");
  program.prepare = [](const fs::path& folder) { e2e::WriteFile(folder / "lines.txt", "one\ntwo\n"); };
  return program;
}

Program FailedToolOutput() {
  Program program = ToolOutput();
  program.prepare = [](const fs::path& folder) {
    std::string lines;
    for (int index = 0; index < 3000; ++index) lines += "line " + std::to_string(index) + "\n";
    e2e::WriteFile(folder / "lines.txt", lines + std::string(81, 'x') + "\n");
  };
  program.failsPartWay = true;
  return program;
}

std::string Unavailable(const Case& example) {
  const bool needsRoot = example.owner == Owner::Other || example.runByRoot ||
                         example.standing == Standing::NullDevice || example.folder == Folder::Sticky ||
                         example.folder == Folder::SharedGroup;
  if (needsRoot && !SuiteIsRoot()) return "it needs the suite to run as root";
  return "";
}

void RunCase(const Case& example, const Program& program, const fs::path& folder) {
  program.prepare(folder);
  const uid_t runner = example.runByRoot ? 0 : RunnerUser();
  for (const std::string& name : e2e::DirectoryNames(folder)) Own(folder / name, RunnerUser(), RunnerGroup());

  const fs::path target = folder / program.target;
  const uid_t earlierOwner = example.owner == Owner::Other ? kOtherUser : RunnerUser();
  int reader = -1;
  switch (example.standing) {
    case Standing::Missing: break;
    case Standing::File:
      e2e::WriteFile(target, kEarlierBytes);
      Own(target, earlierOwner, RunnerGroup());
      ASSERT_EQ(chmod(target.c_str(), example.mode), 0);
      break;
    case Standing::Directory: fs::create_directory(target); break;
    case Standing::FifoWithReader:
    case Standing::FifoWithoutReader:
      ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
      Own(target, RunnerUser(), RunnerGroup());
      if (example.standing == Standing::FifoWithReader)
        reader = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      break;
    case Standing::NullDevice:
      ASSERT_EQ(mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
      ASSERT_EQ(chmod(target.c_str(), 0666), 0);  // as the null device is, whatever the umask
      break;
  }
  if (example.attributes) {
    const std::string list = AccessListGrantingTheOtherUser();
    if (setxattr(target.c_str(), kPlainAttribute, "kept", 4, 0) != 0 ||
        setxattr(target.c_str(), kAccessList, list.data(), list.size(), 0) != 0) {
      GTEST_SKIP() << "the file system here keeps no extended attributes or access lists: " << strerror(errno);
    }
  }
  if (example.hidden && setxattr(target.c_str(), kDosAttributes, kHiddenMark.data(), kHiddenMark.size(), 0) != 0) {
    GTEST_SKIP() << "the file system here keeps no extended attributes: " << strerror(errno);
  }
  std::mt19937 numbers(20261231);
  for (int index = 0; index < example.leftovers; ++index) {
    char digits[9];
    snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(numbers()));
    const fs::path leftover = folder / (program.TemporaryPrefix() + digits);
    e2e::WriteFile(leftover, "GOOD");
    Own(leftover, RunnerUser(), RunnerGroup());
    // A day old: a run that wrote it has long ended.
    const timespec dayAgo[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), dayAgo, AT_SYMLINK_NOFOLLOW), 0);
  }
  switch (example.folder) {
    case Folder::Own: Own(folder, RunnerUser(), RunnerGroup()); break;
    case Folder::NotWritable:
      Own(folder, RunnerUser(), RunnerGroup());
      ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      break;
    case Folder::Sticky:
      Own(folder, 0, 0);
      ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
      break;
    case Folder::SharedGroup:
      Own(folder, 0, kSharedGroup);
      ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
      break;
  }
  const std::optional<Status> before = StatusOf(target);
  const std::map<std::string, std::string> attributesBefore = Attributes(target);
  const std::set<std::string> leftoversBefore = NamesBeginning(folder, program.TemporaryPrefix());

  const int exitCode = program.run(folder, example.runByRoot);
  chmod(folder.c_str(), 0700);  // the folder's removal needs it again
  const std::optional<Status> after = StatusOf(target);
  if (program.failsPartWay) {
    ExpectUntouched(exitCode, before, after, target, reader);
  } else {
    ASSERT_TRUE(after.has_value()) << "nothing at the name after the run";

    switch (example.expect) {
      case Expect::Replaced: {
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(S_ISREG(after->mode));
        EXPECT_EQ(e2e::ReadFile(target), program.newBytes);
        if (before.has_value()) {
          EXPECT_NE(after->inode, before->inode) << "written in place, not replaced";
          EXPECT_EQ(Attributes(target), attributesBefore);
        }
        if (before.has_value() && program.keepsModeAndOwner) {
          EXPECT_EQ(after->mode, before->mode);
          EXPECT_EQ(after->owner, before->owner);
          EXPECT_EQ(after->group, before->group);
        } else {
          const mode_t mask = umask(0);
          umask(mask);
          EXPECT_EQ(after->mode & 07777, 0666 & ~mask);
          EXPECT_EQ(after->owner, runner);
        }
        break;
      }
      case Expect::InPlace:
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(e2e::ReadFile(target), program.newBytes);
        EXPECT_EQ(after->inode, before->inode) << "replaced, not written in place";
        EXPECT_EQ(after->mode, before->mode);
        EXPECT_EQ(after->owner, before->owner);
        EXPECT_EQ(after->group, before->group);
        break;
      case Expect::Refused:
        EXPECT_NE(exitCode, 0);
        EXPECT_EQ(after->inode, before->inode);
        EXPECT_EQ(after->mode, before->mode);
        if (S_ISREG(before->mode)) {
          EXPECT_EQ(e2e::ReadFile(target), kEarlierBytes);
        }
        break;
      case Expect::Written:
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(after->inode, before->inode);
        EXPECT_EQ(after->mode, before->mode) << "a device or FIFO turned into something else";
        if (reader >= 0) {
          std::string taken(program.newBytes.size() + 1, '\0');
          const ssize_t got = read(reader, taken.data(), taken.size());
          taken.resize(got > 0 ? static_cast<size_t>(got) : 0);
          EXPECT_EQ(taken, program.newBytes);
        }
        break;
    }
  }
  if (reader >= 0) close(reader);
  // No temporary file stays; leftovers of killed runs stay as they were, or,
  // where the program clears them, are gone.
  const std::set<std::string> leftoversAfter = NamesBeginning(folder, program.TemporaryPrefix());
  EXPECT_EQ(leftoversAfter, program.clearsLeftovers ? std::set<std::string>{} : leftoversBefore);
}

}  // namespace replacement
