#pragma once

#include <optional>

#include "platform/file_identity.h"
#include "platform/stamped_file.h"

namespace quillfen {

// Whether `item` is still the file or folder (`folder`) the search listed
// with `identity` and `stamp`: the same device and inode, of the same kind (a
// search lists a folder only as a folder row), and the same time. The time
// tells a new file given the listed one's inode number (ext4 hands numbers out
// again at once) from the listed one. A folder's size says how its entries
// are stored, not which folder it is, and a file's may grow: neither counts.
// Without a stamp (a row back from the trash whose stamp was a change time,
// which the moves set; a record the journal holds) the identity is all that
// is known, and all that is compared. To be called
// before any step of ours with the item: a rename sets its change time.
inline bool IsListedItem(const StampedFile& item, FileIdentity identity, ListedStamp stamp, bool folder) {
  return item.identity == identity && item.folder == folder && (!stamp.known() || ListedStamp::Of(item.stamp) == stamp);
}

// The same for an item we have just moved (aside, or into the trash) after
// IsListedItem held, to see that what moved is what was looked at: a birth
// time is compared again; a change time is now the move's own, so the
// identity alone tells that nothing was swapped in between.
inline bool IsMovedListedItem(const StampedFile& item, FileIdentity identity, ListedStamp stamp, bool folder) {
  return IsListedItem(item, identity, stamp.birth() ? stamp : ListedStamp{}, folder);
}

// Whether `item`, read in the trash, is still the file that was moved there
// as `identity` and stamped `stamp`. Device and inode alone are not enough
// there: once our file left the trash its inode number may be given to a
// new file, which may then be trashed under the same name. Without a stamp
// nothing is known to match.
inline bool IsTrashedFile(const StampedFile& item, FileIdentity identity, const std::optional<FileStamp>& stamp) {
  return stamp.has_value() && item.identity == identity && !item.folder && item.stamp == *stamp;
}

// The same for a folder moved there whole. Its time tells it from a later
// folder given the same inode number; its size does not count, as a folder's
// size says how its entries are stored, not which folder it is.
inline bool IsTrashedFolder(const StampedFile& item, FileIdentity identity, const std::optional<FileStamp>& stamp) {
  return stamp.has_value() && item.identity == identity && item.folder && item.stamp.time == stamp->time &&
         item.stamp.seconds == stamp->seconds && item.stamp.nanoseconds == stamp->nanoseconds;
}

inline bool IsTrashedItem(const StampedFile& item, FileIdentity identity, const std::optional<FileStamp>& stamp,
                          bool folder) {
  return folder ? IsTrashedFolder(item, identity, stamp) : IsTrashedFile(item, identity, stamp);
}

}  // namespace quillfen
