#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillfen {

class FolderChain;

// Whether the folders of one pass's files are still in their places below
// its start folder, checked before every file: at a folder's first file
// (and after any failure) from the root by its whole path, so that the
// start folder moved counts too; at each further file of the same folder
// by the chain's names from the start folder (FolderChain::StillReached),
// which costs one fstatat per level.
class FolderPlaceCheck {
 public:
  // `startPath`: the start folder's real path as first opened, ending with '/'.
  explicit FolderPlaceCheck(std::string startPath) : startPath_(std::move(startPath)) {}

  // The chain the folders are opened through, until the next Follow; set
  // before each file, since the chain's owner may have moved it. Without
  // one, every file's folder is checked from the root.
  void Follow(const FolderChain& chain) { chain_ = &chain; }

  const std::string& startPath() const { return startPath_; }

  // The real path of the entry `name` of the folder `folder` (below the start).
  std::string PathOf(std::string_view folder, std::string_view name) const;

  // Whether the folder `folder` (below the start), open as `fd`, is still in
  // its place: by FolderStillInPlace unless it is the folder checked last
  // and found there, and then by the chain's names. `fd` must be the handle
  // the chain opened last.
  bool InPlace(std::string_view folder, int fd);

  // Something failed: the next folder is checked again, whichever it is.
  void Forget() { verified_.reset(); }

 private:
  std::string startPath_;
  const FolderChain* chain_ = nullptr;
  std::optional<std::string> verified_;  // the folder checked last and found in place
};

}  // namespace quillfen
