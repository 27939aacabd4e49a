#include "settings/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "settings/ini_lines.h"

namespace quillfen {

FileText ReadFileBounded(const std::string& path, std::size_t limit) {
  FileText result;
  // O_NONBLOCK: a FIFO in the file's place must not hang the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.state = (errno == ENOENT || errno == ENOTDIR) ? FileText::State::kMissing : FileText::State::kUnreadable;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.state = FileText::State::kUnreadable;
    return result;
  }
  // One byte past the limit tells a longer file, and whether a CR at the
  // limit is the first half of a CR LF. The size from fstat is only a hint:
  // the file may change while it is read.
  std::string& bytes = result.bytes;
  bytes.resize(limit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return FileText{.state = FileText::State::kUnreadable, .bytes = {}, .truncated = false};
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  if (got > limit) {
    result.truncated = true;
    bytes.resize(WholeLinesWithin(bytes, limit).size());
  }
  bytes.shrink_to_fit();
  result.state = FileText::State::kRead;
  return result;
}

}  // namespace quillfen
