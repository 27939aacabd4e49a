/*
 * Deletes one trashed item for good, after checking that the name in files/ still holds the item
 * that was recorded. A file is unlinked in one step; a folder is emptied through an open
 * descriptor and then removed by name. The info file goes last, so a stopped or failed run leaves
 * it beside what remains. The companion check tells whether an item is still in its trash without
 * changing anything.
 */
#include "platform/trash_emptying.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_handle.h"
#include "platform/folder_tree_removal.h"
#include "platform/listed_file_check.h"
#include "platform/stamped_file.h"
#include "platform/trash_directory.h"

namespace quillfen {
namespace {

using Kind = TrashEmptyingOutcome::Kind;

TrashEmptyingOutcome Failed(int code) { return {.kind = Kind::kFailed, .code = code}; }

// Whether the entry `name` of `folder` is still the item `identity`.
bool StillThere(int folder, const std::string& name, FileIdentity identity) {
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return FileIdentity{.device = st.st_dev, .inode = st.st_ino} == identity;
}

}  // namespace

TrashEmptyingOutcome EmptyTrashedItem(const TrashPlacement& placement, const std::atomic<bool>* stop) {
  if (!placement.directory) return {.kind = Kind::kGone};  // its trash can no longer be opened
  const TrashDirectory& trash = *placement.directory;
  const int files = trash.files();
  const std::string& name = placement.trashName;
  StampedFile item;
  if (const int error = ReadStampedFile(files, name.c_str(), item); error != 0) {
    // Already gone is an outcome of its own, not a failure: it may have been restored or emptied
    // elsewhere.
    return error == ENOENT ? TrashEmptyingOutcome{.kind = Kind::kGone} : Failed(error);
  }
  if (!IsTrashedItem(item, placement.file, placement.stamp, placement.isFolder)) return {.kind = Kind::kNotOurs};

  TrashEmptyingOutcome outcome;
  if (!placement.isFolder) {
    if (::unlinkat(files, name.c_str(), 0) != 0) {
      return errno == ENOENT ? TrashEmptyingOutcome{.kind = Kind::kGone} : Failed(errno);
    }
    outcome.files = 1;
    outcome.bytes = item.stamp.size;
  } else {
    const FileHandle folder = FileHandle::OpenChild(files, name.c_str());
    if (!folder.ok()) return errno == ENOENT ? TrashEmptyingOutcome{.kind = Kind::kGone} : Failed(errno);
    // What was opened is what was checked: nothing swapped in between.
    if (IdentityOf(folder.fd()) != placement.file) return {.kind = Kind::kNotOurs};
    // The tree is removed through the descriptor, which would stay valid if the folder were
    // renamed; the callback lets the removal ask whether the name still leads to this folder.
    const FolderTreeOutcome emptied = RemoveFolderTree(
        folder.fd(), {.stop = stop, .removed = {}}, {}, [&] { return StillThere(files, name, placement.file); });
    // Copied before the cause is looked at, so a stopped or failed run still reports what it did
    // remove.
    outcome.files = emptied.files;
    outcome.bytes = emptied.bytes;
    if (emptied.cause == RemovalCause::kStopped) {
      outcome.kind = Kind::kStopped;
      return outcome;
    }
    if (emptied.cause != RemovalCause::kNone) {
      outcome.kind = Kind::kFailed;
      // Only a system cause carries an errno value of its own; the other causes are reported as
      // ESTALE.
      outcome.code = emptied.cause == RemovalCause::kSystem ? emptied.code : ESTALE;
      return outcome;
    }
    // Removal goes by name, so the name is checked again after the time spent emptying the tree.
    if (!StillThere(files, name, placement.file)) {
      outcome.kind = Kind::kFailed;
      outcome.code = ESTALE;
      return outcome;
    }
    // AT_REMOVEDIR refuses a folder that is not empty, so an entry added meanwhile ends in a
    // failure here. ENOENT counts as done.
    if (::unlinkat(files, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      outcome.kind = Kind::kFailed;
      outcome.code = errno;
      return outcome;
    }
  }
  // The item is gone: now its info file (and a folder's size line).
  trash.ClearLeftInfo(name, placement.isFolder);
  return outcome;
}

}  // namespace quillfen

namespace quillfen {

bool StillTrashed(const TrashPlacement& placement) {
  if (!placement.directory) return false;
  StampedFile item;
  if (const int error = ReadStampedFile(placement.directory->files(), placement.trashName.c_str(), item); error != 0) {
    // Only ENOENT proves the item gone; after another error it is taken to be still there.
    return error != ENOENT;
  }
  return IsTrashedItem(item, placement.file, placement.stamp, placement.isFolder);
}

}  // namespace quillfen
