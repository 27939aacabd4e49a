#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace quillfen::testing {

// A chain of folders below `root` whose path is longer than PATH_MAX, made and
// removed through handles (paths that long cannot be used whole).
class DeepFolders {
 public:
  DeepFolders(const std::string& root, std::size_t nameBytes = 200) {
    const int base = ::open(root.c_str(), O_DIRECTORY | O_CLOEXEC);
    if (base < 0) std::abort();
    fds_.push_back(base);
    while (relative_.size() <= PATH_MAX) {
      std::string name(nameBytes, static_cast<char>('a' + names_.size() % 26));
      if (::mkdirat(fds_.back(), name.c_str(), 0755) != 0) std::abort();
      const int fd = ::openat(fds_.back(), name.c_str(), O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) std::abort();
      fds_.push_back(fd);
      relative_ += (relative_.empty() ? "" : "/") + name;
      names_.push_back(std::move(name));
    }
  }
  ~DeepFolders() {
    for (std::size_t i = names_.size(); i-- > 0;) {
      ::close(fds_[i + 1]);
      ::unlinkat(fds_[i], names_[i].c_str(), AT_REMOVEDIR);
    }
    ::close(fds_[0]);
  }
  DeepFolders(const DeepFolders&) = delete;
  DeepFolders& operator=(const DeepFolders&) = delete;

  // The deepest folder, relative to the root, and its handle.
  const std::string& relative() const { return relative_; }
  int deepest() const { return fds_.back(); }

 private:
  std::vector<int> fds_;
  std::vector<std::string> names_;
  std::string relative_;
};

}  // namespace quillfen::testing
