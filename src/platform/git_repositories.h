#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/git_repository.h"

namespace quillfen {

// The name of the file that keeps the folder holding it, and all below it,
// from any removal.
inline constexpr std::string_view kKeepFileName = ".quillfen-keep";

// Whether `folder` (a full path ending in '/') or a folder above it holds an
// entry named `name`: by path, one look per folder up to the root.
bool HeldAtOrAbove(std::string_view folder, std::string_view name);

// Where a path lies in a repository's work tree.
struct GitPlace {
  const GitRepository* repository = nullptr;  // null: in no repository
  std::size_t rootLength = 0;                 // the bytes of the path that name the work tree
};

// The repositories of one search, each opened (its index read) once, however
// many rows and threads ask. Safe for any thread: the maps are used only
// under mutex_, and a repository, once opened, lives as long as this and is
// safe for any thread by its own rule.
class GitRepositories {
 public:
  // The repository whose work tree holds what `folder` (a full path ending
  // in '/') holds: the nearest folder at or above it holding a `.git`.
  GitPlace Find(std::string_view folder);
  // The place of a row's path: a file's or a folder's (ending in '/'),
  // found from the folder holding it; a folder's own `.git` makes it a
  // repository of its own, which is not the place of the row.
  GitPlace FindFor(std::string_view path);

 private:
  // `held` holds mutex_: the maps are read and written only through it.
  GitPlace FindLocked(const std::string& folder, const std::unique_lock<std::mutex>& held);

  std::mutex mutex_;
  std::map<std::string, GitPlace, std::less<>> places_;                          // by folder; mutex_
  std::map<std::string, std::unique_ptr<GitRepository>, std::less<>> opened_;  // by work tree; mutex_
};

// Whether a path (a full path; a folder's ending in '/') is ignored by the
// Git repository holding it: false where none holds it. For the search's
// evidence; `repositories` must outlive the function.
std::function<bool(std::string_view path, bool folder)> IgnoredByGit(GitRepositories& repositories);

}  // namespace quillfen
