#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/dir_reader.h"

namespace quillfen {

// A folder met by a walk. What a visitor may read is fixed before the folder
// is read; folders live as long as the walk.
class WalkFolder {
 public:
  // 0 for the start folder.
  std::uint32_t depth() const { return depth_; }
  // Appends the folder's path below the start folder, each name followed by '/'.
  void AppendRelativePath(std::string& out) const;

 private:
  friend class TreeWalker;

  WalkFolder* parent_ = nullptr;
  const char* name_ = "";  // NUL-terminated
  std::uint32_t nameLength_ = 0;
  std::uint32_t depth_ = 0;
  FileIdentity identity_;  // the device is inherited unless the folder is a mount's root
  bool mountTop_ = false;  // the root of a mounted file system, where its top trashes lie

  // Guarded by the walker's lock: an open handle kept for the subfolders not
  // yet opened (`holds`), and the threads opening something through it (`users`).
  int fd_ = -1;
  std::uint32_t holds_ = 0;
  std::uint32_t users_ = 0;
  WalkFolder* older_ = nullptr;  // least recently used handles are closed first
  WalkFolder* newer_ = nullptr;
};

// What a walk does with what it finds; called on the walk's worker threads.
// Either call may throw: the walk then ends as a stop ends it and reports
// the failure (WalkOutcome::failure).
class WalkVisitor {
 public:
  // An entry of `folder` that is not a directory, seen by worker `worker`
  // (0 .. threads - 1); `dir` is the folder's open handle.
  virtual void File(unsigned worker, const WalkFolder& folder, int dir, const DirEntry& entry) = 0;
  // Asked as each folder is left: whether to read its subfolders.
  virtual bool Descend() = 0;

 protected:
  ~WalkVisitor() = default;
};

struct WalkSettings {
  // Worker threads; 0: kWalkThreads, or one per core where there are more.
  // A cold walk is bound by the reads in flight, not by the cores: on two
  // cores 16 workers read a cold tree in about three quarters of the time 4
  // take, and a warm one about as fast (bench/README.md).
  unsigned threads = 0;
  // Handles kept open for folders whose subfolders wait; beyond it the least
  // recently used are closed and reopened from an ancestor when needed.
  // 0: chosen from the process's open-file limit.
  std::size_t handleBudget = 0;
  std::chrono::milliseconds tickEvery{100};
};

inline constexpr unsigned kWalkThreads = 16;

// How many worker threads a walk with these settings may use at most.
unsigned WorkerCount(const WalkSettings& settings);

struct WalkProgress {
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;
  std::string currentFolder;  // below the start folder, as AppendRelativePath gives it
};

struct WalkOutcome {
  bool opened = false;         // the start folder could be read
  FileIdentity startIdentity;  // of the start folder, when opened
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;  // folders that could not be opened or listed
  std::string firstUnreadable;   // below the start folder
  bool stopped = false;
  bool startInTrash = false;  // the start folder is a trash or lies in one; nothing was read
  // Why the walk failed: the first exception thrown by the visitor, the
  // tick or the walk itself while the workers ran (FailureText), after
  // which the walk ended early. What it visited is then incomplete.
  std::optional<std::string> failure;
};

// Reads the tree below `start` (a folder path; links in it are followed, the
// user chose it) with several worker threads, many folders at a time, without
// recursion and with a bounded number of open handles whatever the depth.
// Below the start folder links are never followed, "." and ".." never entered,
// and a mount's root that is one of its own ancestors (a bind-mount loop) is
// not entered. Trashes are never entered either: the home trash, and ".Trash"
// and ".Trash-<digits>" at the top of a mounted file system; when the start
// folder is or lies in one, nothing is read. Listing a trash would offer files
// already in it for removal again, and removing them orphans their trash
// entries. `tick` runs on the calling thread every `tickEvery` while the
// workers run. Setting `stop` ends the walk soon after. Whatever is thrown
// while the workers run, on any of them or by `tick`, ends the walk the same
// way and comes back as `failure`, once every worker has ended; before the
// workers start, or with no worker left, it is thrown to the caller.
WalkOutcome WalkTree(const std::string& start, WalkVisitor& visitor, const WalkSettings& settings,
                     const std::atomic<bool>& stop, const std::function<void(const WalkProgress&)>& tick);

}  // namespace quillfen
