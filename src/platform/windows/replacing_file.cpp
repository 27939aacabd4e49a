/*
 * Writes a new file beside its final name and renames it over the target once complete: Create,
 * then Write, then Replace. A non-empty fresh_ marks a file the destructor still has to delete.
 */
#include "platform/replacing_file.h"

#include <windows.h>

#include <utility>

#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"

namespace quillfen {

ReplacingFile::~ReplacingFile() {
  // Closed first, since a handle without delete sharing would make the deletion fail.
  file_ = FileHandle();
  if (!fresh_.empty()) DeleteFileW(SystemPath(fresh_).c_str());
}

int ReplacingFile::Create(std::string fresh) {
  file_ = FileHandle::CreatePrivate(fresh.c_str());
  if (!file_.ok()) return errno;
  // Set only after creation succeeded, so a failed Create never has the destructor delete a file
  // that was already there.
  fresh_ = std::move(fresh);
  return 0;
}

int ReplacingFile::Write(std::string_view bytes) { return WriteAll(file_.native(), bytes) ? 0 : errno; }

// MOVEFILE_WRITE_THROUGH returns once the rename is on the disk too.
int ReplacingFile::Replace(const std::string& path) {
  int error = FlushFileBuffers(file_.native()) ? 0 : LastErrno();
  // Closed even when the flush failed, but the first error is the one kept.
  if (const int closed = file_.Close(); error == 0) error = closed;
  if (error == 0 && !MoveFileExW(SystemPath(fresh_).c_str(), SystemPath(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = LastErrno();
  }
  if (error == 0) fresh_.clear();
  return error;
}

int RemoveFileIfThere(const std::string& path) {
  if (DeleteFileW(SystemPath(path).c_str())) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : ErrnoFromWindows(error);
}

}  // namespace quillfen
