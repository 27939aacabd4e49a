/*
 * Opens folders and owns their descriptors, closing each when its handle is destroyed or given
 * another; -1 marks an empty handle.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillfen {

FileHandle FileHandle::Open(const char* path) { return FileHandle(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

FileHandle FileHandle::OpenChild(int parent, const char* name) {
  return FileHandle(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this check, assigning a handle to itself would close its own descriptor.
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

}  // namespace quillfen
