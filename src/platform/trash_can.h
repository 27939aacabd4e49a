#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dir_reader.h"

namespace quillfen {

// One trash directory of the desktop's trash: its "files" and "info" folders.
class TrashCan {
 public:
  // `topdir`: the folder relative Path= values start from (the top of the
  // trash's file system), or empty for absolute ones (the home trash).
  TrashCan(FileHandle files, FileHandle info, std::string topdir);

  // Moves the entry `name` of the folder `parent` in, if it is still the file
  // `identity`; `originalPath` is where it lies (absolute, without links).
  // Returns 0 or an errno value: ESTALE when the entry is not that file (it
  // is then left where it was), EXDEV when it is on another file system.
  int MoveIn(int parent, const std::string& name, FileIdentity identity, std::string_view originalPath);

 private:
  std::uint64_t NextAttempt(std::uint64_t attempt, int clashes);
  int PutBack(int parent, const std::string& name, const std::string& trashName);
  const std::string& Today();

  FileHandle files_;
  FileHandle info_;
  std::string topdir_;
  // For names already taken in this trash: the next suffix to try, so that
  // many files of one name cost no more each than the first.
  std::unordered_map<std::string, std::uint64_t> nextAttempt_;
  std::time_t dateFor_ = -1;
  std::string date_;
};

}  // namespace quillfen
