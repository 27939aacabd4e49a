#include "platform/file_handle.h"

#include <windows.h>
#include <winternl.h>

#include <cerrno>

#include "platform/windows/relative_open.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

FileHandle FileHandle::Adopt(NativeHandle handle) {
  return FileHandle(handle == INVALID_HANDLE_VALUE ? kNoHandle : handle);
}

namespace {

// A handle CreateFileW gave; on failure errno is set from the system's
// error, as the Linux opens leave it for their callers.
FileHandle Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) errno = LastErrno();
  return FileHandle::Adopt(handle);
}

}  // namespace

FileHandle FileHandle::Open(const char* path) {
  // A folder is opened with backup semantics; the user chose it, so a
  // junction or link on the way to it is followed, as on Linux.
  return Opened(CreateFileW(SystemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// A junction or a folder's symbolic link opens as a folder of its own (an
// empty one) when opened as itself: it is refused, as O_NOFOLLOW refuses a
// link, so nothing is ever entered through one.
FileHandle FileHandle::OpenChild(NativeHandle parent, const char* name) {
  FileHandle child = OpenRelative(parent, name,
                                  {.access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                                   .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   .disposition = FILE_OPEN,
                                   .options = FILE_DIRECTORY_FILE});
  if (!child.ok()) return child;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(child.native(), FileBasicInfo, &basic, sizeof basic)) {
    errno = LastErrno();
    return {};
  }
  if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    errno = ELOOP;
    return {};
  }
  return child;
}

FileHandle FileHandle::CreatePrivate(const char* path) {
  // A new file takes the access list its folder gives new files: in the
  // user's own profile (the state folder) that is the user's alone. Nothing
  // may be there, a reparse point included (CREATE_NEW never follows one).
  return Opened(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) CloseHandle(handle_);
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (handle_ != kNoHandle) CloseHandle(handle_);
}

int FileHandle::Close() {
  const NativeHandle handle = handle_;
  handle_ = kNoHandle;
  return handle == kNoHandle || CloseHandle(handle) ? 0 : LastErrno();
}

bool IsOutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace quillfen
