#pragma once

namespace quillfen {

// An open file or folder descriptor, closed on destruction: the one handle
// wrapper of the program.
class FileHandle {
 public:
  FileHandle() = default;
  // Opens a folder by path, following links in it (the user chose it).
  static FileHandle Open(const char* path);
  // Opens the subfolder `name` of `parent` without following a link.
  static FileHandle OpenChild(int parent, const char* name);
  // Takes ownership of an open descriptor (-1 gives an empty handle).
  static FileHandle Adopt(int fd) { return FileHandle(fd); }

  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  explicit FileHandle(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quillfen
