#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillfen::testing {

// A temporary folder removed with everything in it when the test ends.
class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    root_ += '/';
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The folder, with a trailing '/'.
  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + relative; }

  // Creates a file of `bytes` bytes (sparse beyond the first few), making its folders.
  void File(const std::string& relative, std::uint64_t bytes = 0) const {
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) std::abort();
    ::close(fd);
  }
  void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
  void Link(const std::string& target, const std::string& relative) const {
    if (::symlink(target.c_str(), Path(relative).c_str()) != 0) std::abort();
  }

 private:
  std::string root_;
};

}  // namespace quillfen::testing
