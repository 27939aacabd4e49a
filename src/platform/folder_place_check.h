#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillfen {

// Whether the folders of one pass's files are still in their places below
// its start folder. So that this costs nothing per file, a folder is checked
// at its first file and again after any failure.
class FolderPlaceCheck {
 public:
  // `startPath`: the start folder's real path as first opened, ending with '/'.
  explicit FolderPlaceCheck(std::string startPath) : startPath_(std::move(startPath)) {}

  const std::string& startPath() const { return startPath_; }

  // The real path of the entry `name` of the folder `folder` (below the start).
  std::string PathOf(std::string_view folder, std::string_view name) const;

  // Whether the folder `folder` (below the start), open as `fd`, is still in
  // its place (FolderStillInPlace): checked unless it is the folder checked
  // last and found there.
  bool InPlace(std::string_view folder, int fd);

  // Something failed: the next folder is checked again, whichever it is.
  void Forget() { verified_.reset(); }

 private:
  std::string startPath_;
  std::optional<std::string> verified_;  // the folder checked last and found in place
};

}  // namespace quillfen
