/*
 * Create, Write and Replace, called in that order, fill a private file and rename it over the
 * target, so its old contents stay until the new ones are flushed.
 */
#include "platform/replacing_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/write_all.h"

namespace quillfen {

ReplacingFile::~ReplacingFile() {
  file_ = FileHandle();
  if (!fresh_.empty()) ::unlink(fresh_.c_str());
}

int ReplacingFile::Create(std::string fresh) {
  file_ = FileHandle::CreatePrivate(fresh.c_str());
  if (!file_.ok()) return errno;
  fresh_ = std::move(fresh);
  return 0;
}

int ReplacingFile::Write(std::string_view bytes) { return WriteAll(file_.fd(), bytes) ? 0 : errno; }

int ReplacingFile::Replace(const std::string& path) {
  int error = ::fdatasync(file_.fd()) == 0 ? 0 : errno;
  // Closed even when the flush failed, whose error is then the one returned.
  if (const int closed = file_.Close(); error == 0) error = closed;
  if (error == 0 && std::rename(fresh_.c_str(), path.c_str()) != 0) error = errno;
  // The destructor unlinks whatever name is still set, so only a failed replacement loses its
  // file.
  if (error == 0) fresh_.clear();
  return error;
}

int RemoveFileIfThere(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace quillfen
