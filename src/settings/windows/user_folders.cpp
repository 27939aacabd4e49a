#include <windows.h>

#include "platform/home_folder.h"
#include "platform/windows/wide_text.h"
#include "settings/settings_location.h"

namespace quillfen {

std::string UserConfigHome() { return UserBaseFolder("APPDATA", "AppData/Roaming"); }

// Windows has no call that answers for the access lists; the one sure test
// is to make a file there. It is made hidden and gone when closed, so it
// leaves nothing, even when the process dies with it open.
bool FolderWritable(const std::string& folder) {
  std::string probe = folder;
  if (!probe.ends_with('/')) probe += '/';
  probe += ".quillfen-write-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId());
  const HANDLE file = CreateFileW(SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace quillfen
