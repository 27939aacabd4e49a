#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_identity.h"

namespace quillfen {

// Folders below one start folder, each opened from its parent's handle,
// never through a reparse point and never onto another volume, and each
// held without FILE_SHARE_DELETE: while the chain holds a folder nobody can
// rename, move or delete it, so a folder found in its place stays there
// until the chain lets it go (and nobody can swap it for a junction). The
// handles along the last folder asked for are kept, so consecutive items
// in the same or nearby folders open nothing again.
class HandleChain {
 public:
  // What the calls below return beside 0 and errno values: something is not
  // what the search saw (the start folder another folder; a reparse point,
  // a non-folder or another volume on the way).
  static constexpr int kChanged = -1;

  // Opens the start folder `startFolder` (the program's form, ending with
  // '/'; following links, as the user chose it) and holds it. Returns 0,
  // kChanged when it is no longer the folder `identity`, or an errno value.
  int OpenStart(const std::string& startFolder, FileIdentity identity);

  struct Opened {
    NativeHandle handle = kNoHandle;  // owned by the chain, valid until the next Open
    int error = 0;                    // kChanged or an errno value when there is no handle
  };

  // The folder `relative` (names joined by '/', empty for the start folder).
  // A reparse point, a non-folder or another volume on the way is kChanged;
  // a name that is empty, "." or ".." EINVAL.
  Opened Open(std::string_view relative);

  bool started() const { return start_.ok(); }

 private:
  struct Step {
    std::string name;
    FileHandle folder;
  };

  FileHandle start_;
  std::uint64_t volume_ = 0;  // the start folder's volume serial
  std::vector<Step> steps_;   // the folders held below the start, in order
};

}  // namespace quillfen
