#pragma once

#include <sys/stat.h>

#include <optional>

#include "platform/file_identity.h"
#include "platform/stamped_file.h"

namespace quillfen {

// Whether `st` describes the file the search listed as `identity`: the same
// device and inode, and not a folder, which a search never lists whatever its
// inode number. The remover and the trash both hold an entry to this before
// they let it go.
inline bool IsListedFile(const struct stat& st, FileIdentity identity) {
  return st.st_dev == identity.device && st.st_ino == identity.inode && !S_ISDIR(st.st_mode);
}

// Whether `st` describes the folder the search listed as a folder row
// `identity`: the same device and inode, and a folder.
inline bool IsListedFolder(const struct stat& st, FileIdentity identity) {
  return st.st_dev == identity.device && st.st_ino == identity.inode && S_ISDIR(st.st_mode);
}

// The entry a row names: a folder for a folder row, anything else for a file row.
inline bool IsListedItem(const struct stat& st, FileIdentity identity, bool folder) {
  return folder ? IsListedFolder(st, identity) : IsListedFile(st, identity);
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
