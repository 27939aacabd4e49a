#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/removal_error.h"

namespace quillfen {

// What a removal pass lends the removal of a folder row's contents: its stop
// request and its progress, file by file.
struct FolderRemovalSteps {
  // Read after each file: once set, the removal ends there.
  const std::atomic<bool>* stop = nullptr;
  // Called after each file removed inside, with the bytes it freed: a regular
  // file's size when that was its last name, else 0.
  std::function<void(std::uint64_t bytes)> removed;
};

// Asked before each entry goes and each folder inside is entered: whether
// the folder being emptied is still where it was, reached from the searched
// folder by the same names. Once false, the removal ends there
// (kNotListedFile). Empty: not asked.
using InPlaceFunction = std::function<bool()>;

// The unlinkat call the removal makes; tests pass one that fails for a name.
using UnlinkatFunction = std::function<int(int dir, const char* name, int flags)>;

// What removing a folder's contents came to.
struct FolderTreeOutcome {
  // kNone when the folder is empty now; kStopped when the stop request ended
  // it; kHoldsMount when another file system is mounted inside (it is never
  // entered); kMountMet when a mount made while it was being emptied was
  // met (never entered; `failedPath` is its mount point); kNotListedFile
  // when a folder inside changed, or it or a folder inside was moved away,
  // while it was being emptied; else kSystem, with the errno value of the
  // call that failed.
  RemovalCause cause = RemovalCause::kNone;
  int code = 0;
  std::string failedPath;   // on failure: the entry inside, relative to the folder
  std::uint64_t files = 0;  // files removed (a link or any non-folder counts as one)
  std::uint64_t bytes = 0;
};

// Removes everything inside the open folder `folder` from the bottom up, and
// leaves the folder itself, empty, to the caller. Every folder inside is
// opened from its parent's handle without following a link and checked to be
// on the folder's own mount (statx's mount ID: a bind mount of the same file
// system is another mount) and to be the entry that was looked at; a link is
// removed as a link. Before each entry goes, every level held is checked to
// be still reached from the level above by its name (one fstatat a level),
// and the folder itself by `inPlace`: a folder moved out of the tree
// midway is not emptied at its new place, beyond the one entry that may go
// between that check and its removal. The walk keeps its own stack, so a tree of any
// depth works without deep recursion; the handles it holds stay bounded (a
// few hundred however deep the tree), since a level far above the deepest is
// closed and, when the walk climbs back to it, opened again by name from a
// level still held and checked to be the same folder. On a failure or a stop
// what is left stays in place.
FolderTreeOutcome RemoveFolderTree(int folder, const FolderRemovalSteps& steps, const UnlinkatFunction& unlinkat = {},
                                   const InPlaceFunction& inPlace = {});

}  // namespace quillfen
