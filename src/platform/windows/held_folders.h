#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/stamped_file.h"

namespace quillfen {

// The folders from a start folder down to one below it, each opened from its
// parent's handle as itself (a reparse point is never entered) and held
// without FILE_SHARE_DELETE: while they are held, none of them can be
// renamed, replaced or removed, so a path through them still names the
// folders that were checked. The shell works by path; this is what makes
// the path it is given mean the listed place for as long as the call runs.
class HeldFolders {
 public:
  // What an Open came to.
  enum class Outcome : std::uint8_t {
    kHeld,
    kStartChanged,  // the start folder is no longer the folder searched
    kChanged,       // a reparse point or a non-folder where a folder of `relative` was
    kMissing,       // a folder of `relative` is gone
    kOutside,       // `relative` holds an empty, "." or ".." name: it names no folder below the start
    kSystem,        // a call failed: `code` is its errno value
  };
  struct Opened {
    Outcome outcome = Outcome::kHeld;
    int code = 0;
    bool held() const { return outcome == Outcome::kHeld; }
  };

  // Opens the start folder by its text, following links in it (the user
  // chose it), and the names of `relative` (a path below it, '/' between
  // names, empty for the start itself) one by one from it. The folders held
  // before are let go first.
  Opened Open(std::string_view startFolder, FileIdentity startIdentity, std::string_view relative);

  // The last folder held: the start, or the folder `relative` named.
  NativeHandle last() const { return held_.back().native(); }
  void Release() { held_.clear(); }

 private:
  std::vector<FileHandle> held_;
};

// An entry of `folder` opened as itself, with what an undo or a removal
// checks: which file it is, its stamp (the creation time, which a move keeps)
// and its size, whether it is a folder. The handle lets others read, write,
// rename and delete the entry (the shell must move it while it is held);
// it follows the entry wherever it goes.
struct OpenedEntry {
  FileHandle handle;
  StampedFile facts;
  bool reparse = false;  // a junction, a symbolic link, a mount point
};

// 0 or an errno value (ENOENT when there is no such entry).
int OpenEntry(NativeHandle folder, std::string_view name, OpenedEntry& entry);

// The same for an entry named by a full path of the program's form, opened
// also to be moved (`move`: DELETE access) when asked.
int OpenEntryByPath(std::string_view path, OpenedEntry& entry, bool move = false);

// The full path (of the program's form) of the open `handle` now, or
// nothing when the system cannot say.
std::optional<std::string> HandlePath(NativeHandle handle);

}  // namespace quillfen
