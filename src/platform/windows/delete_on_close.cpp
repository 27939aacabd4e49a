/*
 * Reopens the file through its handle, not its name, sets the disposition there and closes only
 * that second handle, so the caller's stays open.
 */
#include "platform/windows/delete_on_close.h"

#include <windows.h>

namespace quillfen {

void DeleteOnClose(NativeHandle handle) {
  const HANDLE deleting = ReOpenFile(handle, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (deleting == INVALID_HANDLE_VALUE) return;
  FILE_DISPOSITION_INFO dispose{.DeleteFile = TRUE};
  SetFileInformationByHandle(deleting, FileDispositionInfo, &dispose, sizeof dispose);
  CloseHandle(deleting);
}

}  // namespace quillfen
