#pragma once

#include "platform/native_handle.h"

namespace quillfen {

// An open file or folder, closed on destruction: the one handle wrapper of
// the program.
class FileHandle {
 public:
  FileHandle() = default;
  // Opens a folder by path, following links in it (the user chose it).
  static FileHandle Open(const char* path);
  // Opens the subfolder `name` of `parent` without following a link.
  static FileHandle OpenChild(NativeHandle parent, const char* name);
  // Creates the file `path` for writing, only its owner may read it; fails
  // when anything, a link included, is there already.
  static FileHandle CreatePrivate(const char* path);
  // Takes ownership of an open handle (kNoHandle, or -1 on Linux and
  // INVALID_HANDLE_VALUE on Windows, gives an empty handle).
  static FileHandle Adopt(NativeHandle handle);

  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Closes the handle now, for a caller that must know whether a close
  // failed (a written file's last data): 0 or an errno value.
  int Close();

  bool ok() const { return handle_ != kNoHandle; }
  NativeHandle native() const { return handle_; }
#ifndef _WIN32
  // The same handle, as platform's system calls name it.
  int fd() const { return handle_; }
#endif

 private:
  explicit FileHandle(NativeHandle handle) : handle_(handle) {}
  NativeHandle handle_ = kNoHandle;
};

// Whether an open failed with `error` (an errno value; on Windows the
// system's error turned into one, windows/system_error.h) because the process
// or the system holds as many open handles as it may: one closed, the open
// may be tried again.
bool IsOutOfHandles(int error);

}  // namespace quillfen
