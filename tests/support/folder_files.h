// A folder's files for a test, as a map from name to contents, where a symbolic
// link stands as "->" and its target: made before a run, read back after it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace e2e {

using Files = std::map<std::string, std::string>;  // name -> contents ("->" target for a link)

inline void MakeFiles(const std::filesystem::path& directory, const Files& files) {
  for (const auto& [name, contents] : files) {
    if (contents.rfind("->", 0) == 0) {
      std::filesystem::create_symlink(contents.substr(2), directory / name);
    } else {
      WriteFile(directory / name, contents);
    }
  }
}

// What the directory holds, links shown by their targets.
inline Files Holdings(const std::filesystem::path& directory) {
  Files files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    files[name] =
        entry.is_symlink() ? "->" + std::filesystem::read_symlink(entry.path()).string() : ReadFile(entry.path());
  }
  return files;
}

// A sparse message file of `length` bytes in `directory`: zero bytes, but for
// the records numbered in `marked` (from 1), each "record N". No disk is used
// for the rest.
inline void MakeSparseMessage(const std::filesystem::path& directory, off_t length,
                              std::initializer_list<uint64_t> marked = {}) {
  const int file = open((directory / "message").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0) << directory;
  ASSERT_EQ(ftruncate(file, length), 0);
  for (const uint64_t number : marked) {
    const std::string record = Record("record " + std::to_string(number));
    ASSERT_EQ(pwrite(file, record.data(), record.size(), static_cast<off_t>((number - 1) * 80)), 80);
  }
  close(file);
}

// A full disk on a folder. Where a disk can be mounted (as root), it is a disk
// of a few pages mounted on the folder, which a file then fills up; elsewhere
// the fault library, preloaded, answers every write to a file in the folder
// with ENOSPC, as the full disk would.
class SmallDisk {
 public:
  static constexpr const char* kFiller = "filler";  // the file that fills it
  explicit SmallDisk(const std::filesystem::path& folder) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  // The settings of a run that sees the disk full, given the fault library.
  std::vector<std::string> Settings(const std::string& faultLibrary) const {
    if (mounted_) return {};
    return {"LD_PRELOAD=" + faultLibrary, "FULL_FOLDER=" + folder_.string()};
  }
  // Fills the mounted disk up, once the case's files are made.
  void FillUp() const {
    if (!mounted_) return;
    const int file = open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    const std::string block(4096, 'f');
    while (write(file, block.data(), block.size()) > 0) {
    }
    close(file);
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace e2e
