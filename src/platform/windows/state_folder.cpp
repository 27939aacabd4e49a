#include "platform/state_folder.h"

#include <windows.h>

#include "platform/home_folder.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

// %LOCALAPPDATA%\quillfen: the journals belong to this machine's disks, so
// they stay out of a roaming profile.
std::string StateFolder() {
  const std::string base = UserBaseFolder("LOCALAPPDATA", "AppData/Local");
  return base.empty() ? base : base + (base.ends_with('/') ? "" : "/") + "quillfen";
}

// A folder cannot be locked on Windows, so the lock is a file in it,
// "state.lock", held with LockFileEx. It stays there between runs: only the
// lock on it counts.
StateLock::StateLock(const std::string& folder)
    : file_(FileHandle::Adopt(CreateFileW(SystemPath(folder + "/state.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr))) {
  if (!file_.ok()) return;
  OVERLAPPED whole{};
  if (!LockFileEx(file_.native(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) file_ = FileHandle();
}

}  // namespace quillfen
