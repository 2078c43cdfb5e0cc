// A folder's files for a test, as a map from name to contents, where a symbolic
// link stands as "->" and its target: made before a run, read back after it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/program_run.h"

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
    files[name] = entry.is_symlink() ? "->" + std::filesystem::read_symlink(entry.path()).string()
                                     : ReadFile(entry.path());
  }
  return files;
}

}  // namespace e2e
