// The host backend's file requests on a real temporary directory: names matched
// without regard to case, created names in lower case, POSIX failures as DOS
// error codes, short writes, and DOS's 32-bit file positions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channels/channel_table.h"
#include "channels/file_service.h"
#include "platform/common/display_transcript.h"
#include "platform/platform.h"
#include "tests/platform/host_test_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Each test runs in its own directory.
class HostFilesTest : public HostTestDirectory {
 protected:
  void SetUp() override {
    HostTestDirectory::SetUp();
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    HostTestDirectory::TearDown();
  }

  static void Put(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

  // Runs `body` in a child process (as an unprivileged user when the tests run as
  // root, since root ignores permissions) and answers what it answered.
  int InChild(const std::function<int()>& body) const {
    if (geteuid() == 0) {
      EXPECT_EQ(chown(directory_.c_str(), kNobody, kNobody), 0);
      for (const auto& entry : fs::directory_iterator(directory_)) {
        EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
      }
    }
    const pid_t child = fork();
    if (child == 0) {
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(255);
      _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
  }

  // The error number of a failed open, 0 when it opened.
  static uint16_t OpenNumber(const char* name, uint8_t accessCode) {
    const platform::FileReply reply = platform::OpenFile(name, accessCode);
    if (!reply.failed) platform::CloseFile(static_cast<uint16_t>(reply.value));
    return reply.failed ? TranslateDosError(reply.errorCode) : 0;
  }

  // The first bytes of the file that a DOS name opens for reading.
  static std::string ContentsOf(const char* name) {
    const platform::FileReply reply = platform::OpenFile(name, 0);
    EXPECT_FALSE(reply.failed) << name;
    if (reply.failed) return "";
    char bytes[16] = {};
    const platform::FileReply read =
        platform::ReadFile(static_cast<uint16_t>(reply.value), reinterpret_cast<uint8_t*>(bytes), sizeof bytes - 1);
    platform::CloseFile(static_cast<uint16_t>(reply.value));
    return std::string(bytes, read.value);
  }

  fs::path previous_;
};

TEST_F(HostFilesTest, AReadOnlyFileOpenedForReadingAndWritingIsError75) {
  Put("message", "x");
  ASSERT_EQ(chmod("message", 0444), 0);
  EXPECT_EQ(InChild([] { return OpenNumber("MESSAGE", 2); }), 75);
  EXPECT_EQ(InChild([] { return OpenNumber("MESSAGE", 0); }), 0);
}

TEST_F(HostFilesTest, FailuresBecomeTheirDosErrors) {
  fs::create_directory("folder");
  Put("plain", "x");
  const struct {
    const char* description;
    std::function<platform::FileReply()> request;
    uint16_t number;
  } cases[] = {
      {"a missing file", [] { return platform::OpenFile("MESSAGE", 2); }, 53},
      {"a path through a missing directory", [] { return platform::OpenFile("NODIR\\MESSAGE", 2); }, 76},
      {"creating through a missing directory", [] { return platform::CreateFile("NODIR\\HELLO.BB", 0); }, 76},
      {"a path through a file", [] { return platform::CreateFile("PLAIN\\HELLO.BB", 0); }, 76},
      {"a directory opened for writing", [] { return platform::OpenFile("FOLDER", 2); }, 75},
      {"a handle that is not open", [] { return platform::CloseFile(4000); }, 51},
      {"a name that ends in a separator", [] { return platform::OpenFile("FOLDER\\", 0); }, 76},
  };
  for (const auto& c : cases) {
    const platform::FileReply reply = c.request();
    EXPECT_TRUE(reply.failed) << c.description;
    EXPECT_EQ(TranslateDosError(reply.errorCode), c.number) << c.description;
  }
}

// A symbolic link whose target is missing: "file not found" when the target's
// directory exists, "path not found" when it is missing or is no directory, and
// "access denied" when the directory may not be searched.
TEST_F(HostFilesTest, LinksToMissingTargetsAreFileOrPathNotFound) {
  fs::create_directory("folder");
  fs::create_directory("closed");
  Put("plain", "x");
  const std::string absolute = (directory_ / "folder" / "target").string();
  // An absolute target is reached through the folders above the test's own,
  // which the user the child runs as may not search (a checkout in a home
  // folder of mode 0700, tested by root, whose child runs as nobody): then
  // its directory may not be searched either.
  const uint16_t absoluteNumber = static_cast<uint16_t>(
      InChild([&absolute] { return access(fs::path(absolute).parent_path().c_str(), X_OK) == 0 ? 53 : 75; }));
  const struct {
    const char* link;
    std::string target;
    uint16_t number;
  } cases[] = {
      {"same", "target", 53},
      {"folder", "folder/target", 53},
      {"closed", "closed/target", 75},
      {"absolute", absolute, absoluteNumber},
      {"root", "/hello-missing-target", 53},
      {"missing", "nodir/target", 76},
      {"file", "plain/target", 76},
      {"deeper", "folder/nodir/target", 76},
  };
  for (const auto& c : cases) fs::create_symlink(c.target, std::string("link-") + c.link);
  ASSERT_EQ(chmod("closed", 0), 0);
  for (const auto& c : cases) {
    const std::string name = std::string("LINK-") + c.link;
    EXPECT_EQ(InChild([&name] { return OpenNumber(name.c_str(), 2); }), c.number) << c.link << " -> " << c.target;
  }
  ASSERT_EQ(chmod("closed", 0700), 0);
}

TEST_F(HostFilesTest, TooManyOpenFilesIsError67) {
  Put("message", "x");
  EXPECT_EQ(InChild([] {
              const rlimit limit{3, 3};
              setrlimit(RLIMIT_NOFILE, &limit);
              return OpenNumber("MESSAGE", 0);
            }),
            67);
}

TEST_F(HostFilesTest, NamesAreFoundWithoutRegardToCase) {
  const struct {
    std::vector<std::string> existing;
    std::string found;
  } cases[] = {
      {{"Message"}, "Message"},
      {{"MESSAGE"}, "MESSAGE"},
      {{"MESSAGE", "message"}, "message"},  // the lower-case name first
      {{"Message", "MESSAGE"}, "MESSAGE"},  // then the name as given
      {{"Message", "MeSsAgE"}, "MeSsAgE"},  // then the first in byte order
  };
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    for (const std::string& name : c.existing) Put(name, name);
    EXPECT_EQ(ContentsOf("MESSAGE"), c.found);
  }
}

// Folder parts "." and ".." are this folder and the one above, not names to
// look up without regard to case; ".D" and "D." are such names.
TEST_F(HostFilesTest, DotAndDotDotFolderPartsOpenTheRightFile) {
  fs::create_directories("sub/deeper");
  fs::create_directory(".d");  // two-letter names that only begin or end with a dot
  fs::create_directory("d.");
  Put("x", "top");
  Put("z", "zed");  // the last letter is lowered too
  Put("sub/x", "sub");
  const struct {
    const char* name;
    const char* contents;
  } cases[] = {
      {"SUB\\..\\X", "top"},
      {".\\X", "top"},
      {"SUB\\.\\X", "sub"},
      {"SUB\\DEEPER\\..\\X", "sub"},
      {"SUB\\DEEPER\\..\\..\\X", "top"},
      {"./sub/../X", "top"},
      {"SUB\\..\\Z", "zed"},
      {".D\\..\\X", "top"},
      {"D.\\..\\X", "top"},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentsOf(c.name), c.contents) << c.name;
}

// The longest name that a channel hands over (kLongestNameBytes) is found and
// made as a short one is: the host path it becomes has room for all of it.
TEST_F(HostFilesTest, TheLongestChannelNameIsFoundAndMade) {
  std::string dosName;
  std::string folder;
  for (char part = 0; part < 4; ++part) {
    dosName += std::string(50, static_cast<char>('A' + part)) + "\\";
    folder += std::string(50, static_cast<char>('a' + part)) + "/";
  }
  const size_t lastLength = kLongestNameBytes - dosName.size();
  dosName += std::string(lastLength, 'N');
  ASSERT_EQ(dosName.size(), kLongestNameBytes);
  const std::string file = folder + std::string(lastLength, 'n');
  fs::create_directories(folder);
  Put(file, "found");
  EXPECT_EQ(ContentsOf(dosName.c_str()), "found");

  fs::remove(file);
  const platform::FileReply made = platform::CreateFile(dosName.c_str(), 0);
  ASSERT_FALSE(made.failed);
  EXPECT_FALSE(platform::CloseFile(static_cast<uint16_t>(made.value)).failed);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(HostFilesTest, CreatedFilesGetLowerCaseNamesAndExistingOnesAreEmptied) {
  platform::FileReply reply = platform::CreateFile("HELLO.BB", 0);
  ASSERT_FALSE(reply.failed);
  platform::CloseFile(static_cast<uint16_t>(reply.value));
  EXPECT_EQ(Names(), "hello.bb ");

  fs::remove("hello.bb");
  Put("HELLO.BB", "an older note");
  reply = platform::CreateFile("HELLO.BB", 0);
  ASSERT_FALSE(reply.failed);
  platform::CloseFile(static_cast<uint16_t>(reply.value));
  EXPECT_EQ(Names(), "HELLO.BB ");
  EXPECT_EQ(fs::file_size("HELLO.BB"), 0u);
}

// Only A to Z are lowered: the bytes beside them ('@', '[', '`', '{') and
// bytes of 0x80 and above whose low bits would be a letter keep their values,
// whatever the name's length and wherever a letter lies in it.
TEST_F(HostFilesTest, CreatedNamesLowerOnlyTheLettersAToZ) {
  const struct {
    std::string given, made;
  } cases[] = {
      {"A", "a"},
      {"Z@[`{", "z@[`{"},
      {"@AZ[\xC1\xDA.BB", "@az[\xC1\xDA.bb"},
      {"ABCDEFGH", "abcdefgh"},
      {"ABCDEFGHI", "abcdefghi"},
      {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789abcdefghijklmnopqrstuvwxyz"},
  };
  for (const auto& c : cases) {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    const platform::FileReply reply = platform::CreateFile(c.given.c_str(), 0);
    ASSERT_FALSE(reply.failed) << c.given;
    platform::CloseFile(static_cast<uint16_t>(reply.value));
    EXPECT_EQ(Names(), c.made + " ") << c.given;
  }
}

TEST_F(HostFilesTest, AWriteTheDiskCannotTakeIsAShortWrite) {
  // A file-size limit of 2 bytes takes the first two; the process is not ended
  // by SIGXFSZ.
  const int written = InChild([] {
    const platform::FileReply reply = platform::CreateFile("HELLO.BB", 0);
    if (reply.failed) return 100;
    const rlimit limit{2, 2};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 101;
    const uint8_t bytes[] = {'G', 'O', 'O', 'D'};
    const platform::FileReply put = platform::WriteFile(static_cast<uint16_t>(reply.value), bytes, 4);
    return put.failed ? 102 : static_cast<int>(put.value);
  });
  EXPECT_EQ(written, 2);
}

std::string Contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

uint16_t CreateAndWrite(const char* name, const std::string& bytes) {
  const platform::FileReply reply = platform::CreateFile(name, 0);
  EXPECT_FALSE(reply.failed);
  const uint16_t handle = static_cast<uint16_t>(reply.value);
  const platform::FileReply put =
      platform::WriteFile(handle, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
  EXPECT_EQ(put.value, bytes.size());
  return handle;
}

// A created file appears whole at its close, under the name it had, and not before.
TEST_F(HostFilesTest, ACreatedFileReplacesTheOldOneAtItsClose) {
  Put("Hello.BB", "old");
  const uint16_t handle = CreateAndWrite("HELLO.BB", "new note");
  EXPECT_EQ(Contents("Hello.BB"), "old");
  const std::string during = Names();
  EXPECT_EQ(std::count(during.begin(), during.end(), ' '), 2) << during;  // and the file being made
  EXPECT_FALSE(platform::CloseFile(handle).failed);
  EXPECT_EQ(Names(), "Hello.BB ");
  EXPECT_EQ(Contents("Hello.BB"), "new note");
}

// A symbolic link is replaced, never written through, whether it leads to a
// file or to nothing.
TEST_F(HostFilesTest, ALinkIsReplacedNotWrittenThrough) {
  for (const bool targetExists : {true, false}) {
    fs::create_directory("elsewhere");
    if (targetExists) Put("elsewhere/file", "kept");
    fs::create_symlink("elsewhere/file", "hello.bb");
    EXPECT_FALSE(platform::CloseFile(CreateAndWrite("HELLO.BB", "note")).failed);
    EXPECT_FALSE(fs::is_symlink("hello.bb")) << targetExists;
    EXPECT_EQ(Contents("hello.bb"), "note") << targetExists;
    EXPECT_EQ(fs::exists("elsewhere/file"), targetExists);
    if (targetExists) {
      EXPECT_EQ(Contents("elsewhere/file"), "kept");
    }
    fs::remove_all("elsewhere");
    fs::remove("hello.bb");
  }
}

// Once the frame says the run has failed, the close gives the new file up and
// the old one stays; a message on the screen alone decides nothing.
TEST_F(HostFilesTest, AFailedRunKeepsTheOldFile) {
  Put("hello.bb", "old");
  const uint16_t handle = CreateAndWrite("HELLO.BB", "GOOD");
  platform::DiscardFilesBeingMade();
  EXPECT_FALSE(platform::CloseFile(handle).failed);
  EXPECT_EQ(Names(), "hello.bb ");
  EXPECT_EQ(Contents("hello.bb"), "old");

  const uint16_t shown = CreateAndWrite("HELLO.BB", "GOOD");
  platform::StoreDisplayWord(0xB800, 0, 0x0745);  // an "E" on the screen
  EXPECT_FALSE(platform::CloseFile(shown).failed);
  platform::TakeTranscript();
  EXPECT_EQ(Contents("hello.bb"), "GOOD");
}

// The ending signals wait while a note is made, under a temporary name or (in
// a directory that may not be written) in place, and the mask the run had
// comes back after.
TEST_F(HostFilesTest, SignalsWaitWhileANoteIsMade) {
  const auto terminationHeld = [] {
    sigset_t held;
    sigprocmask(SIG_BLOCK, nullptr, &held);
    return sigismember(&held, SIGTERM) == 1;
  };
  Put("hello.bb", "old");
  const uint16_t replaced = CreateAndWrite("HELLO.BB", "note");
  EXPECT_TRUE(terminationHeld());
  EXPECT_FALSE(platform::CloseFile(replaced).failed);
  EXPECT_FALSE(terminationHeld());

  ASSERT_EQ(chmod("hello.bb", 0666), 0);
  EXPECT_EQ(InChild([&] {
              if (chmod(".", 0555) != 0) return 1;
              const platform::FileReply reply = platform::CreateFile("HELLO.BB", 0);
              if (reply.failed) return 2;
              const bool held = terminationHeld();
              platform::CloseFile(static_cast<uint16_t>(reply.value));
              if (!held) return 3;
              return terminationHeld() ? 4 : 0;
            }),
            0);
  ASSERT_EQ(chmod(".", 0700), 0);
}

// A missing file that turns up between the open and the create is opened, not
// emptied; one that does not is made.
TEST_F(HostFilesTest, AMissingFileIsMadeOnlyWhileItIsMissing) {
  EXPECT_EQ(platform::OpenFile("MESSAGE", 2).errorCode, 2);
  Put("message", "records");
  const platform::FileReply turnedUp = platform::CreateFile("MESSAGE", 0);
  ASSERT_FALSE(turnedUp.failed);
  platform::CloseFile(static_cast<uint16_t>(turnedUp.value));
  EXPECT_EQ(Contents("message"), "records");

  fs::remove("message");
  EXPECT_EQ(platform::OpenFile("MESSAGE", 2).errorCode, 2);
  const platform::FileReply made = platform::CreateFile("MESSAGE", 0);
  ASSERT_FALSE(made.failed);
  platform::CloseFile(static_cast<uint16_t>(made.value));
  EXPECT_EQ(Names(), "message ");
  EXPECT_EQ(Contents("message"), "");
}

// A pipe neither waits at its open nor at its read: nothing to read is its end.
TEST_F(HostFilesTest, APipeIsReadWithoutWaiting) {
  ASSERT_EQ(mkfifo("message", 0600), 0);
  const platform::FileReply reply = platform::OpenFile("MESSAGE", 2);
  ASSERT_FALSE(reply.failed);
  uint8_t buffer[80];
  const platform::FileReply got = platform::ReadFile(static_cast<uint16_t>(reply.value), buffer, sizeof buffer);
  EXPECT_FALSE(got.failed);
  EXPECT_EQ(got.value, 0u);
  platform::CloseFile(static_cast<uint16_t>(reply.value));
}

// A read that a pipe answers in two parts: the second part asks only for what
// the buffer still lacks, so the bytes after the buffer stay as they were.
TEST_F(HostFilesTest, AReadInPartsFillsTheBufferAndNoMore) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "1234567", 7), 7);
  uint8_t bytes[80 + 16];
  memset(bytes, '#', sizeof bytes);
  platform::FileReply reply;
  std::thread reader([&] { reply = platform::ReadFile(static_cast<uint16_t>(ends[0]), bytes, 80); });
  // Once the first part is taken, more comes than the read still needs.
  int waiting = 7;
  while (waiting > 0 && ioctl(ends[0], FIONREAD, &waiting) == 0) sched_yield();
  const std::string rest(100, 'r');
  EXPECT_EQ(write(ends[1], rest.data(), rest.size()), 100);
  reader.join();
  close(ends[0]);
  close(ends[1]);
  EXPECT_FALSE(reply.failed);
  EXPECT_EQ(reply.value, 80u);
  EXPECT_EQ(std::string(bytes, bytes + 80), "1234567" + std::string(73, 'r'));
  EXPECT_EQ(std::string(bytes + 80, bytes + sizeof bytes), std::string(16, '#'));
}

// A sparse file of `length` bytes named "message".
void PutSparse(off_t length) {
  const int descriptor = open("message", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(ftruncate(descriptor, length), 0);
  close(descriptor);
}

TEST_F(HostFilesTest, PositionsAreDosThirtyTwoBitValues) {
  PutSparse(off_t{0xFFFFFFFF});  // the longest file DOS can hold
  const platform::FileReply reply = platform::OpenFile("MESSAGE", 0);
  ASSERT_FALSE(reply.failed);
  const uint16_t handle = static_cast<uint16_t>(reply.value);
  EXPECT_EQ(platform::MoveFilePointer(handle, 2, 0).value, 0xFFFFFFFFu);
  EXPECT_EQ(platform::MoveFilePointer(handle, 0, 0xFFFFFFB0u).value, 0xFFFFFFB0u);  // method 0 is unsigned
  EXPECT_EQ(platform::MoveFilePointer(handle, 1, static_cast<uint32_t>(-16)).value, 0xFFFFFFA0u);  // 1 is signed
  platform::CloseFile(handle);
}

// A move of the file pointer to the end of a file longer than a 32-bit
// position reaches is refused (access denied, error 75), as a program without
// large-file support is refused, in every access mode; the file is left as it
// is, and a create still empties it.
TEST_F(HostFilesTest, FilesOf4GiBOrMoreAreRefused) {
  for (const off_t length : {off_t{1} << 32, off_t{5'000'000'000}}) {
    PutSparse(length);
    for (const uint8_t accessCode : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
      const platform::FileReply opened = platform::OpenFile("MESSAGE", accessCode);
      ASSERT_FALSE(opened.failed) << length << " bytes, access code " << int{accessCode};
      const uint16_t handle = static_cast<uint16_t>(opened.value);
      const platform::FileReply moved = platform::MoveFilePointer(handle, 2, 0);
      EXPECT_TRUE(moved.failed) << length << " bytes, access code " << int{accessCode};
      EXPECT_EQ(TranslateDosError(moved.errorCode), 75) << length << " bytes, access code " << int{accessCode};
      platform::CloseFile(handle);
    }
    EXPECT_EQ(fs::file_size("message"), static_cast<uintmax_t>(length));
    const platform::FileReply created = platform::CreateFile("MESSAGE", 0);
    ASSERT_FALSE(created.failed) << length;
    platform::CloseFile(static_cast<uint16_t>(created.value));
    EXPECT_EQ(fs::file_size("message"), 0u);
  }
}

// A pipe or a terminal has no file pointer: a move answers position 0, as DOS
// answers for a device, so a note linked to a pipe is written into it.
TEST_F(HostFilesTest, AMoveOnAPipeAnswersPosition0) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  for (const uint8_t method : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
    const platform::FileReply reply = platform::MoveFilePointer(static_cast<uint16_t>(ends[1]), method, 0);
    EXPECT_FALSE(reply.failed) << "method " << int{method};
    EXPECT_EQ(reply.value, 0u) << "method " << int{method};
  }
  close(ends[0]);
  close(ends[1]);
}

// The scan that finds a name without regard to case closes its directory.
TEST_F(HostFilesTest, FindingANameWithoutRegardToCaseLeavesNoDescriptorOpen) {
  const auto openDescriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  Put("Message", "x");
  const auto before = openDescriptors();
  for (int round = 0; round < 10; ++round) {
    const platform::FileReply found = platform::OpenFile("MESSAGE", 0);  // found by the scan
    ASSERT_FALSE(found.failed);
    platform::CloseFile(static_cast<uint16_t>(found.value));
    EXPECT_TRUE(platform::OpenFile("MISSING", 0).failed);  // scanned for in vain
  }
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
