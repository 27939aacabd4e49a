/*
 * Wraps the POSIX open and close calls so that each descriptor has one owner, which moves hand
 * over and destruction closes.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillfen {

FileHandle FileHandle::Adopt(NativeHandle handle) { return FileHandle(handle < 0 ? kNoHandle : handle); }

FileHandle FileHandle::Open(const char* path) { return FileHandle(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

FileHandle FileHandle::OpenChild(NativeHandle parent, const char* name) {
  return FileHandle(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileHandle FileHandle::CreatePrivate(const char* path) {
  return FileHandle(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, moving a handle onto itself would close it and leave it empty.
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = other.handle_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (handle_ >= 0) ::close(handle_);
}

int FileHandle::Close() {
  const int fd = handle_;
  // Forgotten before the close, so the destructor cannot close the same number twice, even when
  // this close fails.
  handle_ = kNoHandle;
  return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

bool IsOutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace quillfen
