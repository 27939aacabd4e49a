#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/walk_counters.h"
#include "core/walk_folder.h"
#include "platform/dir_reader.h"

namespace quillfen {

// What the walk does with a subfolder of a folder it searches.
struct SubfolderChoice {
  bool skip = false;  // never entered
  // When set, the subfolder is not searched but counted whole, into this
  // tally (which must outlive the walk): every file and folder below it,
  // without entering another file system. It is read whatever Descend says.
  FolderTally* tally = nullptr;
};

// What one worker of a walk does with what it finds; called on that worker's
// thread only. Any call may throw: the walk then ends as a stop ends it
// and reports the failure (WalkOutcome::failure). Nothing inside a folder
// being counted whole reaches the visitor but Counting.
class WalkVisitor {
 public:
  // An entry of `folder` that is not a directory; `dir` is the folder's open handle.
  virtual void File(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) = 0;
  // Asked as each folder is left: whether to read its subfolders.
  virtual bool Descend() = 0;
  // Asked as a folder is left, for each of its subfolders (trashes aside),
  // before Descend is heeded: whether to skip it or count it whole.
  virtual SubfolderChoice Subfolder(const WalkFolder& /*folder*/, NativeHandle /*dir*/, const DirEntry& /*entry*/) {
    return {};
  }
  // Told as a worker begins to read a folder being counted whole (the
  // matched folder or one below it), before its entries. The search has no
  // use for it; a test holds or stops the walk there, midway through a count.
  virtual void Counting(const WalkFolder& /*folder*/) {}

 protected:
  ~WalkVisitor() = default;
};

// Makes the walk's visitors, one per worker, so that a worker gathers what
// it finds without sharing it; the maker collects from each at the end.
class WalkVisitorFactory {
 public:
  // Called once per worker, on the calling thread, as that worker starts:
  // first for the calling thread itself, which reads the start folder, then
  // for each worker thread while others run (so a visitor made must stay
  // where it is as more are made, and making one must not wait for anything
  // a running visitor may hold). The visitor stays
  // the factory's, and must outlive the walk.
  virtual WalkVisitor& MakeVisitor() = 0;

 protected:
  ~WalkVisitorFactory() = default;
};

struct WalkSettings {
  // Worker threads at most; 0: kWalkThreads, or one per core where there
  // are more. The calling thread reads the start folder; the walk then
  // starts threads only while more folders wait than those running can
  // take, up to this limit. A cold walk
  // is bound by the reads in flight, not by the cores: on two cores 16
  // workers read a cold tree in about three quarters of the time 4 take, and
  // a warm one about as fast (bench/README.md).
  unsigned threads = 0;
  // Handles kept open for folders whose subfolders wait; beyond it the least
  // recently used are closed and reopened from an ancestor when needed.
  // 0: chosen from the process's open-file limit.
  std::size_t handleBudget = 0;
  std::chrono::milliseconds tickEvery{100};
  // Keeps the walk on the start folder's file system, as `find -xdev` does:
  // a folder on another mount (another file system, or a bind mount of the
  // same one) is neither entered nor offered to the visitor.
  bool oneFileSystem = false;
};

inline constexpr unsigned kWalkThreads = 16;

// How many worker threads a walk with these settings may use at most.
unsigned WorkerCount(const WalkSettings& settings);

struct WalkOutcome {
  bool opened = false;         // the start folder could be read
  int openError = 0;           // when it could not: the errno value its open gave
  FileIdentity startIdentity;  // of the start folder, when opened
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;      // folders that could not be opened or listed
  UnreadableFolder firstUnreadable;  // below the start folder
  bool stopped = false;
  bool startInTrash = false;  // the start folder is a trash or lies in one; nothing was read
  // Worker threads the walk started, at most WorkerCount; none when the
  // start folder had no subfolder to read.
  unsigned threadsStarted = 0;
  // Why the walk failed: the first exception thrown by a visitor, the
  // tick or the walk itself while the workers ran (FailureReason), after
  // which the walk ended early. What it visited is then incomplete.
  std::optional<std::string> failure;
};

// Reads the tree below `start` (a folder path; links in it are followed, the
// user chose it) with several worker threads, many folders at a time, without
// recursion and with a bounded number of open handles whatever the depth.
// Below the start folder links are never followed, "." and ".." never entered,
// and a mount's root that is one of its own ancestors (a bind-mount loop) is
// not entered; with `settings.oneFileSystem`, no mount below the start
// folder is entered at all. A folder that cannot be opened because the process has run
// out of handles is tried again once a handle the walk keeps is closed; one
// that cannot be opened or listed is counted, the first with its errno
// value. Trashes are never entered either: the home trash, and ".Trash"
// and ".Trash-<digits>" at the top of a mounted file system; when the start
// folder is or lies in one, nothing is read. Listing a trash would offer files
// already in it for removal again, and removing them orphans their trash
// entries. Each worker hands what it finds to a visitor of its own, made by
// `visitors`. `tick` runs on the calling thread every `tickEvery` while the
// workers run. Setting `stop` ends the walk soon after. Whatever is thrown
// while the workers run, on any of them or by `tick`, ends the walk the same
// way and comes back as `failure`, once every worker has ended; before the
// workers start, or with no worker left, it is thrown to the caller. The
// calling thread reads the start folder itself (ticking between its
// entries), and worker threads are started only for the subfolders waiting:
// as many as wait, then one more whenever more than one folder waits beyond
// those running, up to `settings.threads`.
WalkOutcome WalkTree(const std::string& start, WalkVisitorFactory& visitors, const WalkSettings& settings,
                     const std::atomic<bool>& stop, const std::function<void(const WalkProgress&)>& tick);

}  // namespace quillfen
