#include "platform/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillfen {

FileHandle FileHandle::Open(const char* path) { return FileHandle(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

FileHandle FileHandle::OpenChild(NativeHandle parent, const char* name) {
  return FileHandle(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileHandle FileHandle::CreatePrivate(const char* path) {
  return FileHandle(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

int FileHandle::Close() {
  const int fd = fd_;
  fd_ = -1;
  return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

bool IsOutOfHandles(int error) { return error == EMFILE || error == ENFILE; }

}  // namespace quillfen
