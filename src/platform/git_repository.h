#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// What a search asks of one Git repository: which paths its index tracks
// (read once, as it opens) and which its ignore rules ignore. Paths are
// relative to the work tree, folders ending in '/'.
class GitRepository {
 public:
  // The repository whose work tree is `workdir` (ending in '/'), its index
  // read; null when it is none. A repository whose index cannot be read
  // (broken, or a build that reads no index) opens with IndexRead false:
  // what it tracks is unknown, which is not the same as nothing.
  static std::unique_ptr<GitRepository> Open(const std::string& workdir);
  ~GitRepository();
  GitRepository(const GitRepository&) = delete;
  GitRepository& operator=(const GitRepository&) = delete;

  // Whether the index was read; when not, Tracked says false for every path.
  bool IndexRead() const { return indexRead_; }
  // A file the index holds; for a folder, whether the index holds a file
  // below it. Any thread, without a lock: the set never changes once open.
  bool Tracked(std::string_view relative, bool folder) const;
  // Whether the repository's ignore rules (.gitignore files, info/exclude,
  // the user's excludes) ignore the path. Any thread.
  bool Ignored(std::string_view relative, bool folder) const;

 private:
  struct Native;
  GitRepository(std::unique_ptr<Native> native, std::vector<std::string> tracked, bool indexRead);

  // libgit2's repository, which is not to be used by two threads at once:
  // every use holds mutex_.
  std::unique_ptr<Native> native_;
  mutable std::mutex mutex_;
  // The index's paths, sorted; written by Open only, then read by any thread.
  const std::vector<std::string> tracked_;
  const bool indexRead_;
};

}  // namespace quillfen
