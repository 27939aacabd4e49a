#include "core/parallel_walk.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "core/failure_text.h"
#include "core/path_store.h"
#include "platform/mount_points.h"
#include "platform/trash_places.h"

namespace quillfen {

void WalkFolder::AppendRelativePath(std::string& out) const {
  const WalkFolder* chain[64];
  std::vector<const WalkFolder*> deep;  // only for folders more than 64 levels down
  std::size_t count = 0;
  for (const WalkFolder* f = this; f != nullptr && f->depth_ > 0; f = f->parent_) {
    if (count < std::size(chain)) {
      chain[count] = f;
    } else {
      if (deep.empty()) deep.assign(chain, chain + count);
      deep.push_back(f);
    }
    ++count;
  }
  const WalkFolder* const* at = deep.empty() ? chain : deep.data();
  for (std::size_t i = count; i-- > 0;) out.append(at[i]->name_, at[i]->nameLength_).push_back('/');
}

namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

std::size_t DefaultHandleBudget(unsigned threads) {
  struct rlimit limit {};
  std::size_t open = 1024;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) open = limit.rlim_cur;
  // Leave room for each worker's own handles and for the rest of the program.
  const std::size_t spare = 64 + 4 * std::size_t{threads};
  return std::clamp<std::size_t>(open > spare ? (open - spare) / 2 : 16, 16, 4096);
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Handles taken out of the walk's bookkeeping under its lock, closed once
// the lock is let go, or as the scope is left by an exception.
struct HandlesToClose {
  std::vector<int> fds;
  HandlesToClose() = default;
  HandlesToClose(const HandlesToClose&) = delete;
  HandlesToClose& operator=(const HandlesToClose&) = delete;
  ~HandlesToClose() {
    for (int fd : fds) ::close(fd);
  }
};

}  // namespace

unsigned WorkerCount(const WalkSettings& settings) {
  return settings.threads != 0 ? settings.threads : std::max(kWalkThreads, Cores());
}

class TreeWalker {
 public:
  TreeWalker(WalkVisitor& visitor, const WalkSettings& settings, const std::atomic<bool>& stop)
      : visitor_(visitor),
        threads_(WorkerCount(settings)),

        budget_(settings.handleBudget != 0 ? settings.handleBudget : DefaultHandleBudget(threads_)),
        tickEvery_(settings.tickEvery),
        stop_(stop),
        workers_(threads_) {}

  ~TreeWalker() {
    for (WalkFolder* f = oldest_; f != nullptr; f = f->newer_) ::close(f->fd_);
    if (root_.fd_ >= 0) ::close(root_.fd_);
  }

  WalkOutcome Run(const std::string& start, const std::function<void(const WalkProgress&)>& tick) {
    WalkOutcome outcome;
    root_.fd_ = ::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_.fd_ < 0) return outcome;
    const auto identity = IdentityOf(root_.fd_);
    if (!identity) return outcome;
    root_.identity_ = *identity;
    outcome.opened = true;
    outcome.startIdentity = *identity;
    if (FindMountsAndTrashes(start)) {
      outcome.startInTrash = true;
      return outcome;
    }

    pending_.push_back(&root_);
    std::vector<std::thread> threads;
    threads.reserve(threads_);
    // From here on nothing may leave this function before the workers are
    // joined: a thread destroyed unjoined ends the program.
    try {
      for (unsigned i = 0; i < threads_; ++i) threads.emplace_back([this, i] { Work(i); });
    } catch (...) {  // no thread to be had: those started end at once
      Fail(std::current_exception());
    }
    {
      std::unique_lock lock(mutex_);
      while (!finished_) {
        if (done_.wait_for(lock, tickEvery_, [this] { return finished_; })) break;
        lock.unlock();
        try {
          if (tick) tick(Progress());
        } catch (...) {
          Fail(std::current_exception());
        }
        lock.lock();
      }
    }
    for (std::thread& thread : threads) thread.join();

    outcome.foldersRead = foldersRead_.load();
    outcome.unreadable = unreadable_.load();
    outcome.firstUnreadable = firstUnreadable_;
    outcome.stopped = stopped_;
    if (failure_) outcome.failure = FailureText(failure_);
    return outcome;
  }

 private:
  struct Worker {
    std::deque<WalkFolder> folders;  // made by this worker; never move
    PathStore names;
    DirListing listing;
    std::vector<DirEntry> subfolders;
    std::vector<WalkFolder*> chain;
    std::vector<int> chainHandles;
  };

  WalkProgress Progress() const {
    WalkProgress progress;
    progress.foldersRead = foldersRead_.load(std::memory_order_relaxed);
    progress.unreadable = unreadable_.load(std::memory_order_relaxed);
    if (const WalkFolder* folder = current_.load(std::memory_order_acquire)) {
      folder->AppendRelativePath(progress.currentFolder);
    }
    return progress;
  }

  // Mounts below the start folder are the only places where a folder can be
  // one of its own ancestors; without any, no folder needs a stat of its own.
  // They and the start folder, when it is a mount's root, are also the only
  // places where a top trash can be met. The home trash is known by its
  // identity, which the walk has for every folder from its parent's listing.
  // Returns whether the start folder is a trash or lies in one.
  bool FindMountsAndTrashes(const std::string& start) {
    const std::string homeTrash = CanonicalFolder(HomeTrashFolder());
    if (struct stat st{}; !homeTrash.empty() && ::stat(homeTrash.c_str(), &st) == 0) {
      homeTrash_ = FileIdentity{st.st_dev, st.st_ino};
      if (root_.identity_ == homeTrash_) return true;  // under any path, a bind mount's too
    }
    const std::string canonical = CanonicalFolder(start);
    if (canonical.empty()) return false;
    const std::vector<std::string> over = MountPointsOver(canonical);
    const std::string_view self =
        canonical.size() > 1 ? std::string_view(canonical).substr(0, canonical.size() - 1) : "/";
    root_.mountTop_ = std::find(over.begin(), over.end(), self) != over.end();
    if (LiesInTrash(canonical, homeTrash, over)) return true;
    for (const std::string& point : MountPointsBelow(canonical)) {
      mountPoints_.insert(point);
      maxMountDepth_ = std::max<std::size_t>(maxMountDepth_, std::count(point.begin(), point.end(), '/') + 1);
      for (std::size_t slash = point.find('/'); slash != std::string::npos; slash = point.find('/', slash + 1)) {
        mountAncestors_.insert(point.substr(0, slash));
      }
    }
    return false;
  }

  // Whether a subfolder of `folder` listed as `entry` is a trash, not to be
  // entered: its files would be offered for removal again, and removing them
  // orphans their trash entries. Only an identity compare per subfolder, and
  // a name check at a mount's root.
  bool IsTrash(const WalkFolder& folder, const DirEntry& entry) const {
    return (entry.inode == homeTrash_.inode && folder.identity_.device == homeTrash_.device) ||
           (folder.mountTop_ && IsTopTrashName(entry.name));
  }

  // For folders on the way to a mount, the true identity; for a mount's root,
  // whether it is not to be entered: it repeats an ancestor, or it is the home
  // trash (whose inode in its parent's listing is that of the folder under the
  // mount, so the compare in Leave missed it).
  bool IsLoopOrTrash(WalkFolder& folder, int fd) {
    if (mountPoints_.empty() || folder.depth_ == 0 || folder.depth_ > maxMountDepth_) return false;
    std::string relative;
    folder.AppendRelativePath(relative);
    relative.pop_back();
    const bool point = mountPoints_.count(relative) != 0;
    if (!point && mountAncestors_.count(relative) == 0) return false;
    if (const auto identity = IdentityOf(fd)) folder.identity_ = *identity;
    if (!point) return false;
    folder.mountTop_ = true;
    if (folder.identity_ == homeTrash_) return true;
    for (const WalkFolder* up = folder.parent_; up != nullptr; up = up->parent_) {
      if (up->identity_ == folder.identity_) return true;
    }
    return false;
  }

  WalkFolder* Pop() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !pending_.empty() || finished_ || stop_.load(std::memory_order_relaxed); });
    if (finished_) return nullptr;
    if (stop_.load(std::memory_order_relaxed)) {
      stopped_ = true;
      Finish();
      return nullptr;
    }
    WalkFolder* folder = pending_.back();
    pending_.pop_back();
    ++busy_;
    return folder;
  }

  void Finish() {  // under the lock
    finished_ = true;
    wake_.notify_all();
    done_.notify_all();
  }

  // Whether the walk is to end early: stopped, or failed on some thread.
  bool Ending() const {
    return stop_.load(std::memory_order_relaxed) || failed_.load(std::memory_order_relaxed);
  }

  // Ends the walk as a stop does, keeping the first failure for the caller.
  void Fail(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(error);
    failed_.store(true, std::memory_order_relaxed);
    Finish();
  }

  // Nothing thrown here may leave the thread, which would end the program:
  // whatever a folder throws ends the walk. The folder's handle is closed
  // unless the walk's bookkeeping took it; the rest are closed with the walker.
  void Work(unsigned index) {
    Worker& worker = workers_[index];
    while (WalkFolder* folder = Pop()) {
      int fd = -1;
      try {
        current_.store(folder, std::memory_order_release);
        fd = Open(worker, *folder);
        worker.subfolders.clear();
        if (fd < 0) {
          NoteUnreadable(*folder);
        } else if (!IsLoopOrTrash(*folder, fd)) {
          if (worker.listing.Read(fd) != 0) NoteUnreadable(*folder);
          foldersRead_.fetch_add(1, std::memory_order_relaxed);
          std::size_t seen = 0;
          for (const DirEntry& entry : worker.listing) {
            if ((++seen & 1023) == 0 && Ending()) break;
            if (IsDotOrDotDot(entry.name)) continue;
            if (IsDirectory(fd, entry)) {
              worker.subfolders.push_back(entry);
            } else {
              visitor_.File(index, *folder, fd, entry);
            }
          }
        }
        Leave(worker, *folder, fd);
      } catch (...) {
        if (fd >= 0 && folder != &root_) ::close(fd);
        Fail(std::current_exception());
      }
    }
  }

  // Opens `folder` through its parent's handle, or, when that was closed,
  // from the nearest ancestor still open, keeping the handles reopened on the
  // way for their waiting subfolders.
  int Open(Worker& worker, WalkFolder& folder) {
    if (&folder == &root_) return root_.fd_;
    std::vector<WalkFolder*>& chain = worker.chain;
    std::vector<int>& handles = worker.chainHandles;
    chain.clear();
    WalkFolder* base = folder.parent_;
    {
      std::lock_guard lock(mutex_);
      while (base->fd_ < 0) {
        chain.push_back(base);
        base = base->parent_;
      }
      ++base->users_;
      Touch(*base);
    }
    handles.assign(chain.size(), -1);
    int at = base->fd_;
    bool failed = false;
    for (std::size_t i = chain.size(); i-- > 0;) {
      handles[i] = ::openat(at, chain[i]->name_, kOpenFlags);
      if (handles[i] < 0) {
        failed = true;
        break;
      }
      at = handles[i];
    }
    const int fd = failed ? -1 : ::openat(at, folder.name_, kOpenFlags);
    const int error = errno;
    HandlesToClose toClose;
    {
      std::lock_guard lock(mutex_);
      --base->users_;
      for (std::size_t i = 0; i < chain.size(); ++i) {
        if (handles[i] < 0) continue;
        if (chain[i]->fd_ < 0 && chain[i]->holds_ > 0) {
          chain[i]->fd_ = handles[i];
          Link(*chain[i]);
        } else {
          toClose.fds.push_back(handles[i]);
        }
      }
      MaybeClose(*base, toClose.fds);
      --folder.parent_->holds_;
      MaybeClose(*folder.parent_, toClose.fds);
      Evict(toClose.fds);
    }
    for (const int h : toClose.fds) ::close(h);
    toClose.fds.clear();
    errno = error;
    return fd;
  }

  // After a folder's entries: decides on its subfolders (asking the visitor
  // as the folder is left), keeps its handle for them, queues them. `fd` is
  // set to -1 once the handle is the walk's to keep or close.
  void Leave(Worker& worker, WalkFolder& folder, int& fd) {
    const bool descend = fd >= 0 && !worker.subfolders.empty() && !Ending() && visitor_.Descend();
    std::size_t first = worker.folders.size();
    if (descend) {
      for (const DirEntry& entry : worker.subfolders) {
        if (IsTrash(folder, entry)) continue;
        WalkFolder& child = worker.folders.emplace_back();
        child.parent_ = &folder;
        child.name_ = worker.names.Add(entry.name, std::string_view("\0", 1)).data();
        child.nameLength_ = static_cast<std::uint32_t>(entry.name.size());
        child.depth_ = folder.depth_ + 1;
        child.identity_ = {folder.identity_.device, entry.inode};
      }
    }
    const std::size_t count = descend ? worker.folders.size() - first : 0;
    HandlesToClose toClose;
    {
      std::lock_guard lock(mutex_);
      if (&folder == &root_) {
        root_.holds_ = static_cast<std::uint32_t>(count);
      } else if (fd >= 0) {
        if (count > 0) {
          folder.fd_ = fd;
          fd = -1;
          folder.holds_ = static_cast<std::uint32_t>(count);
          Link(folder);
          Evict(toClose.fds);
        } else {
          toClose.fds.push_back(fd);
          fd = -1;
        }
      }
      for (std::size_t i = worker.folders.size(); i-- > first;) pending_.push_back(&worker.folders[i]);
      --busy_;
      if (pending_.empty() && busy_ == 0) {
        Finish();
      } else if (count > 1) {
        wake_.notify_all();
      } else if (count == 1) {
        wake_.notify_one();
      }
    }
  }

  void NoteUnreadable(const WalkFolder& folder) {
    if (unreadable_.fetch_add(1, std::memory_order_relaxed) == 0) {
      std::string relative;
      folder.AppendRelativePath(relative);
      std::lock_guard lock(mutex_);
      firstUnreadable_ = std::move(relative);
    }
  }

  // The handle list, oldest first; all under the lock.
  void Link(WalkFolder& folder) {
    folder.older_ = newest_;
    folder.newer_ = nullptr;
    (newest_ != nullptr ? newest_->newer_ : oldest_) = &folder;
    newest_ = &folder;
    ++open_;
  }
  void Unlink(WalkFolder& folder) {
    (folder.older_ != nullptr ? folder.older_->newer_ : oldest_) = folder.newer_;
    (folder.newer_ != nullptr ? folder.newer_->older_ : newest_) = folder.older_;
    folder.older_ = folder.newer_ = nullptr;
    --open_;
  }
  void Touch(WalkFolder& folder) {
    if (&folder == &root_ || newest_ == &folder) return;
    Unlink(folder);
    Link(folder);
  }
  void MaybeClose(WalkFolder& folder, std::vector<int>& toClose) {
    if (&folder == &root_ || folder.fd_ < 0 || folder.holds_ > 0 || folder.users_ > 0) return;
    toClose.push_back(folder.fd_);
    folder.fd_ = -1;
    Unlink(folder);
  }
  void Evict(std::vector<int>& toClose) {
    for (WalkFolder* f = oldest_; f != nullptr && open_ > budget_;) {
      WalkFolder* next = f->newer_;
      if (f->users_ == 0) {
        toClose.push_back(f->fd_);
        f->fd_ = -1;
        Unlink(*f);
      }
      f = next;
    }
  }

  WalkVisitor& visitor_;
  const unsigned threads_;
  const std::size_t budget_;
  const std::chrono::milliseconds tickEvery_;
  const std::atomic<bool>& stop_;
  std::vector<Worker> workers_;

  std::mutex mutex_;
  std::condition_variable wake_;  // workers: something to do, or the end
  std::condition_variable done_;    // the calling thread: the end
  std::vector<WalkFolder*> pending_;
  unsigned busy_ = 0;
  bool finished_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;  // the first thing thrown while the workers ran
  WalkFolder root_;
  WalkFolder* oldest_ = nullptr;
  WalkFolder* newest_ = nullptr;
  std::size_t open_ = 0;
  std::string firstUnreadable_;

  std::atomic<bool> failed_{false};  // failure_ is set: the workers end soon
  std::atomic<std::uint64_t> foldersRead_{0};
  std::atomic<std::uint64_t> unreadable_{0};
  std::atomic<const WalkFolder*> current_{nullptr};

  std::unordered_set<std::string> mountPoints_;
  std::unordered_set<std::string> mountAncestors_;
  std::size_t maxMountDepth_ = 0;
  // Of the home trash; inode 0, which no listed entry has, when there is none.
  FileIdentity homeTrash_;
};

WalkOutcome WalkTree(const std::string& start, WalkVisitor& visitor, const WalkSettings& settings,
                     const std::atomic<bool>& stop, const std::function<void(const WalkProgress&)>& tick) {
  TreeWalker walker(visitor, settings, stop);
  return walker.Run(start, tick);
}

}  // namespace quillfen
