/*
 * Builds entry paths and confirms that folders are in place, remembering one verified folder
 * between calls.
 */
#include "platform/folder_place_check.h"

#include "platform/folder_chain.h"
#include "platform/folder_place.h"

namespace quillfen {

std::string FolderPlaceCheck::PathOf(std::string_view folder, std::string_view name) const {
  std::string path = startPath_;
  path += folder;
  // The start path already ends with '/', so an empty folder adds none: "/a/" and "b" give "/a/b".
  if (!folder.empty()) path += '/';
  path += name;
  return path;
}

bool FolderPlaceCheck::InPlace(std::string_view folder, int fd) {
  if (verified_ && *verified_ == folder && chain_ != nullptr) {
    if (chain_->StillReached()) return true;
    verified_.reset();
    return false;
  }
  if (!FolderStillInPlace(startPath_, folder, fd)) return false;
  verified_.emplace(folder);
  return true;
}

}  // namespace quillfen
