#pragma once

#include <string>

#include "platform/file_handle.h"

namespace quillfen {

// The program's per-user state folder, $XDG_STATE_HOME/quillfen (by default
// ~/.local/state/quillfen), where removal journals are kept; empty when no
// home is known. Under root with another user's HOME it is root's own.
std::string StateFolder();

// Holds the folder `folder` (the state folder) locked (flock) for this
// process until destroyed, waiting while another holds it: what a look at a
// state file and its replacement must do as one step. Not ok when the lock
// cannot be had (no such folder); the caller then goes on unlocked.
class StateLock {
 public:
  explicit StateLock(const std::string& folder);
  bool ok() const { return file_.ok(); }

 private:
  FileHandle file_;
};

}  // namespace quillfen
