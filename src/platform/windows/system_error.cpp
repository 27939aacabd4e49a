/*
 * Translates Windows failures into errno values through one table. Win32 codes go straight to it,
 * the thread's last error is fetched first, and an NTSTATUS is turned into a Win32 code on the
 * way.
 */
#include "platform/windows/system_error.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>

namespace quillfen {

int ErrnoFromWindows(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A missing drive, server or share reads like a missing file.
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    // Kept apart from EACCES: something else is using the file, so a later try may succeed.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DRIVE_LOCKED:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    // ENFILE is the system's shortage, EMFILE above the process's own limit.
    case ERROR_NO_SYSTEM_RESOURCES:
      return ENFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_UNICODE_TRANSLATION:
      return EILSEQ;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
      return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOTSUP;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_OPERATION_ABORTED:
    case ERROR_CANCELLED:
      return ECANCELED;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_ARITHMETIC_OVERFLOW:
      return EOVERFLOW;
    case ERROR_TIMEOUT:
    // WAIT_TIMEOUT is a separate code from ERROR_TIMEOUT, so both are listed.
    case WAIT_TIMEOUT:
      return ETIMEDOUT;
    default:
      return EIO;
  }
}

// Call it straight after the failed call, as another API call may overwrite the last error.
int LastErrno() { return ErrnoFromWindows(GetLastError()); }

// For example, STATUS_OBJECT_NAME_NOT_FOUND becomes ERROR_FILE_NOT_FOUND and then ENOENT; a status
// without a Win32 counterpart ends as EIO.
int ErrnoFromStatus(long status) { return ErrnoFromWindows(RtlNtStatusToDosError(static_cast<NTSTATUS>(status))); }

}  // namespace quillfen
