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

FileHandle FileHandle::Open(const char* path) {
  // A folder is opened with backup semantics; the user chose it, so a
  // junction or link on the way to it is followed, as on Linux.
  return Adopt(CreateFileW(SystemPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

FileHandle FileHandle::OpenChild(NativeHandle parent, const char* name) {
  int error = 0;
  FileHandle folder = OpenRelative(parent, name,
                                   {.access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                                    .share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    .disposition = FILE_OPEN,
                                    .options = FILE_DIRECTORY_FILE},
                                   &error);
  // A reparse point opens as itself, and a junction or a link to a folder is
  // a folder to FILE_DIRECTORY_FILE: one put in place of the folder since it
  // was listed is refused here, so that no walk ever enters one.
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (folder.ok() && !GetFileInformationByHandleEx(folder.native(), FileAttributeTagInfo, &tag, sizeof tag)) {
    error = LastErrno();
    folder = FileHandle();
  } else if (folder.ok() && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = ELOOP;
    folder = FileHandle();
  }
  // The walk reads why an open failed from errno, as on Linux.
  if (!folder.ok()) errno = error;
  return folder;
}

FileHandle FileHandle::CreatePrivate(const char* path) {
  // A new file takes the access list its folder gives new files: in the
  // user's own profile (the state folder) that is the user's alone. Nothing
  // may be there, a reparse point included (CREATE_NEW never follows one).
  return Adopt(CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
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
