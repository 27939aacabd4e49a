#include "core/parallel_walk.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <thread>
#include <vector>

#include "core/debug_check.h"
#include "core/failure_reason.h"
#include "core/folder_handle_cache.h"
#include "core/folders_not_entered.h"
#include "core/path_store.h"
#include "core/walk_queue.h"
#include "platform/file_handle.h"
#include "platform/mount_points.h"
#include "platform/open_file_limit.h"

namespace quillfen {
namespace {

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

std::size_t DefaultHandleBudget(unsigned threads) {
  const std::uint64_t open = OpenFileLimit().value_or(1024);
  // Leave room for each worker's own handles and for the rest of the program.
  const std::size_t spare = 64 + 4 * std::size_t{threads};
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(open > spare ? (open - spare) / 2 : 16, 16, 4096));
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

unsigned WorkerCount(const WalkSettings& settings) {
  return settings.threads != 0 ? settings.threads : std::max(kWalkThreads, Cores());
}

// Ties the parts together: workers take folders from the queue, open them
// through the handle cache, skip what is not to be entered, hand their files
// to their own visitor and queue their subfolders.
class TreeWalker {
 public:
  TreeWalker(const WalkSettings& settings, const std::atomic<bool>& stop)
      : threads_(WorkerCount(settings)),
        tickEvery_(settings.tickEvery),
        oneFileSystem_(settings.oneFileSystem),
        handles_(settings.handleBudget != 0 ? settings.handleBudget : DefaultHandleBudget(threads_)),
        queue_(stop) {}
  TreeWalker(const TreeWalker&) = delete;
  TreeWalker& operator=(const TreeWalker&) = delete;
  // The folders go with the workers' state; the tick may name one until the
  // walk is over, so they must not go before.
  ~TreeWalker() { QUILLFEN_ASSERT(counters_.phase() != WalkCounters::Phase::Walking); }

  WalkOutcome Run(const std::string& start, WalkVisitorFactory& visitors,
                  const std::function<void(const WalkProgress&)>& tick) {
    WalkOutcome outcome;
    startHandle_ = FileHandle::Open(start.c_str());
    if (!startHandle_.ok()) {
      outcome.openError = errno;
      return outcome;
    }
    const auto identity = IdentityOf(startHandle_.native());
    if (!identity) {
      outcome.openError = errno;
      return outcome;
    }
    root_.identity_ = *identity;
    if (oneFileSystem_) startMount_ = MountIdOf(startHandle_.native());
    outcome.opened = true;
    outcome.startIdentity = *identity;
    if (notEntered_.Prepare(start, root_)) {
      outcome.startInTrash = true;
      return outcome;
    }

    // The calling thread reads the start folder itself, and worker threads
    // are started only for the subfolders it leaves waiting, as the queue
    // asks for them (WalkQueue): an empty folder or one of files starts none.
    queue_.Start(root_, threads_);
    std::vector<std::thread> threads;
    threads.reserve(threads_);
    Worker& caller = AddWorker(visitors);
    caller.onCallingThread = true;
    tick_ = &tick;
    callingThread_ = std::this_thread::get_id();
    // From here on nothing may leave this function before the workers are
    // joined: a thread destroyed unjoined ends the program.
    counters_.Begin();
    nextTick_ = std::chrono::steady_clock::now() + tickEvery_;
    if (WalkFolder* folder = queue_.Take()) {
      try {
        Read(caller, *folder);
      } catch (...) {
        queue_.Fail(std::current_exception());
      }
    }
    for (;;) {
      const WalkQueue::Wake wake = queue_.WaitUntil(nextTick_);
      if (wake.over) break;
      if (wake.newWorkers > 0) {
        try {
          StartWorkers(wake.newWorkers, visitors, threads);
        } catch (...) {  // no thread or visitor to be had: the walk ends as a failure
          queue_.Fail(std::current_exception());
        }
        continue;
      }
      Tick();
    }
    for (std::thread& thread : threads) thread.join();
    counters_.End();

    outcome.threadsStarted = static_cast<unsigned>(threads.size());
    outcome.foldersRead = counters_.foldersRead();
    outcome.unreadable = counters_.unreadable();
    outcome.firstUnreadable = counters_.firstUnreadable();
    outcome.stopped = queue_.stopped();
    if (const std::exception_ptr failure = queue_.failure()) outcome.failure = FailureReason(failure);
    return outcome;
  }

 private:
  // What one worker keeps between folders, so that it allocates little.
  struct Worker {
    WalkVisitor* visitor = nullptr;
    // The calling thread, reading the start folder: it ticks between the
    // folder's entries, and leaves the rest of the walk to worker threads.
    bool onCallingThread = false;
    // Made by this worker; they never move, and go only with the walker,
    // once the walk is over: other workers and the tick read them.
    std::deque<WalkFolder> folders;
    PathStore names;  // their names
    DirListing listing;
    std::vector<DirEntry> subfolders;  // of the folder being read
    std::vector<WalkFolder*> queued;   // of the folder being left
    std::vector<WalkFolder*> closed;   // ancestors to reopen on the way to a folder
    std::vector<FileHandle> reopened;  // their handles, by the same index
    std::vector<FileHandle> toClose;   // let go of by the cache; closed outside its lock
  };

  // A worker's state with a visitor of its own; on the calling thread.
  Worker& AddWorker(WalkVisitorFactory& visitors) {
    QUILLFEN_ASSERT(workers_.size() <= threads_);  // the calling thread's, and one per thread
    Worker& worker = workers_.emplace_back();
    worker.visitor = &visitors.MakeVisitor();
    return worker;
  }

  // Starts `count` more workers while others run, on the calling thread.
  void StartWorkers(unsigned count, WalkVisitorFactory& visitors, std::vector<std::thread>& threads) {
    for (unsigned i = 0; i < count; ++i) {
      Worker& worker = AddWorker(visitors);
      threads.emplace_back([this, &worker] { Work(worker); });
    }
  }

  // Calling thread only: runs the tick, when it is due. What it throws ends
  // the walk as its failure.
  void Tick() {
    QUILLFEN_ASSERT(std::this_thread::get_id() == callingThread_);
    const auto now = std::chrono::steady_clock::now();
    if (now < nextTick_) return;
    nextTick_ = now + tickEvery_;
    try {
      if (*tick_) (*tick_)(counters_.Progress());
    } catch (...) {
      queue_.Fail(std::current_exception());
    }
  }

  // Nothing thrown here may leave the thread, which would end the program:
  // whatever a folder throws ends the walk. Handles the folder held close as
  // the exception leaves them; those the cache holds close with the folders.
  void Work(Worker& worker) {
    while (WalkFolder* folder = queue_.Take()) {
      try {
        Read(worker, *folder);
      } catch (...) {
        queue_.Fail(std::current_exception());
      }
    }
  }

  void Read(Worker& worker, WalkFolder& folder) {
    counters_.Reading(folder);
    int error = 0;
    FileHandle handle = &folder == &root_ ? std::move(startHandle_) : Open(worker, folder, error);
    worker.subfolders.clear();
    // Whether every entry was looked at: not when the walk ends midway. A
    // folder that cannot be read has nothing more to give, and counts as read.
    bool whole = true;
    if (!handle.ok()) {
      counters_.Unreadable(folder, error);
    } else if (Enter(folder, handle.native())) {
      if (folder.tally_ != nullptr) {
        worker.visitor->Counting(folder);
        CountFolderTime(*folder.tally_, handle.native());
      }
      error = worker.listing.Read(handle.native());
      if (error != 0) counters_.Unreadable(folder, error);
      counters_.Read();
      FolderContents counted;
      std::int64_t newest = kUnknownModified;  // of the files counted here: one tally update per folder
      std::size_t seen = 0;
      for (const DirEntry& entry : worker.listing) {
        if ((++seen & 1023) == 0) {
          if (worker.onCallingThread) Tick();
          if (queue_.Ending()) {
            whole = false;
            break;
          }
        }
        if (IsDotOrDotDot(entry.name)) continue;
        if (folder.tally_ != nullptr) folder.tally_->Saw(entry.name);
        if (IsDirectory(handle.native(), entry)) {
          worker.subfolders.push_back(entry);
        } else if (folder.tally_ != nullptr) {
          Count(*folder.tally_, handle.native(), entry, counted, newest);
        } else {
          worker.visitor->File(folder, handle.native(), entry);
        }
      }
      if (folder.tally_ != nullptr) {
        folder.tally_->Add(counted.bytes, counted.disk, counted.files, worker.subfolders.size());
        folder.tally_->Modified(newest);
        counters_.Counted(counted.files);
      }
    }
    Leave(worker, folder, std::move(handle), whole);
  }

  // Whether to read `folder`, open as `dir`: not a mount's root that loops
  // or is a trash, nor one met inside a folder being counted (it is marked
  // there instead). A matched folder that is itself a mount's root is read,
  // its own file system from there on, and marked too.
  bool Enter(WalkFolder& folder, NativeHandle dir) {
    if (!notEntered_.RecordMountIdentity(folder, dir)) return folder.tally_ != nullptr || OnStartMount(folder, dir);
    if (notEntered_.IsLoopOrTrash(folder)) return false;
    if (folder.tally_ == nullptr) return true;
    folder.tally_->MarkMount();
    return folder.tallyTop_;
  }

  // Whether `folder` (open as `dir`) lies on the start folder's mount, when
  // the walk keeps to it. Mounts below the start folder known as the walk
  // began were left out as their parents were read (Leave); this catches one
  // made since. Asked of every folder read, so only when the walk keeps to
  // one file system. Where the kernel gives no mount ID, the device tells
  // another file system, though not a bind mount of the same one.
  bool OnStartMount(const WalkFolder& folder, NativeHandle dir) const {
    if (!oneFileSystem_ || folder.depth_ == 0) return true;
    QUILLFEN_ASSERT(counters_.phase() == WalkCounters::Phase::Walking);  // startMount_ no longer changes
    if (startMount_) {
      const std::optional<std::uint64_t> mount = MountIdOf(dir);
      return !mount || *mount == *startMount_;
    }
    const auto identity = IdentityOf(dir);
    return !identity || identity->device == root_.identity_.device;
  }

  // A folder read inside a count (the matched folder itself among them)
  // offers its own modification time, one statx of its open handle.
  static void CountFolderTime(FolderTally& tally, NativeHandle dir) {
    if (const auto modified = ModifiedTimeOf(dir)) tally.Modified(*modified);
  }

  // Adds a file inside a folder being counted: every entry counts as a
  // file, regular files add their bytes and blocks, a file with several
  // links only once; the newest modification time of the files looked at is
  // kept in `newest`.
  static void Count(FolderTally& tally, NativeHandle dir, const DirEntry& entry, FolderContents& counted,
                    std::int64_t& newest) {
    if (entry.type != EntryType::kFile && entry.type != EntryType::kUnknown) {
      ++counted.files;
      return;
    }
    const auto stat = StatEntry(dir, entry);
    if (!stat) return;  // gone since it was listed
    ++counted.files;
    newest = std::max(newest, stat->modified);
    if (!stat->regular || (stat->links > 1 && !tally.FirstLink(stat->identity, stat->links, stat->diskBytes))) return;
    counted.bytes += stat->bytes;
    counted.disk += stat->diskBytes;
  }

  // Opens `folder` through its parent's handle, or, when that was closed,
  // from the nearest ancestor still open, offering the handles reopened on
  // the way to the cache for their waiting subfolders. When the folder cannot
  // be reached, the handle is empty and `error` holds the errno value.
  FileHandle Open(Worker& worker, WalkFolder& folder, int& error) {
    WalkFolder& parent = *folder.parent_;
    const FolderHandleCache::Pinned pinned = handles_.PinNearestOpen(parent, worker.closed);
    worker.reopened.clear();
    worker.reopened.resize(worker.closed.size());
    NativeHandle at = pinned.dir;
    FileHandle handle;
    std::size_t i = worker.closed.size();
    for (; i > 0; --i) {
      worker.reopened[i - 1] = OpenChild(worker, at, *worker.closed[i - 1], i + 1, error);
      if (!worker.reopened[i - 1].ok()) break;
      at = worker.reopened[i - 1].native();
    }
    if (i == 0) handle = OpenChild(worker, at, folder, 1, error);
    handles_.Unpin(pinned.folder, worker.closed, worker.reopened, parent, worker.toClose);
    worker.toClose.clear();
    return handle;
  }

  // Opens `folder` in the folder open as `at`. When the process has run out
  // of handles, closes one the walk can do without and tries again, as bfs
  // does: the oldest the cache holds, or else one reopened on the way down
  // (`reopened[spare]` and those above it, never `at`), which was only to be
  // offered to the cache. Only when there is none left does the folder count
  // as unreadable.
  FileHandle OpenChild(Worker& worker, NativeHandle at, const WalkFolder& folder, std::size_t spare, int& error) {
    for (;;) {
      FileHandle handle = FileHandle::OpenChild(at, folder.name_);
      if (handle.ok()) return handle;
      error = errno;
      if (!IsOutOfHandles(error) || !CloseOneSpare(worker, spare)) return handle;
    }
  }

  bool CloseOneSpare(Worker& worker, std::size_t spare) {
    const bool closed = handles_.CloseOldest(worker.toClose);
    worker.toClose.clear();
    if (closed) return true;
    for (std::size_t j = worker.reopened.size(); j-- > spare;) {
      if (worker.reopened[j].ok()) {
        worker.reopened[j] = FileHandle();
        return true;
      }
    }
    return false;
  }

  // After a folder's entries: decides on its subfolders (asking the visitor
  // as the folder is left), gives its handle to the cache for them, and
  // queues them. A handle nothing wants closes as the function returns.
  // `whole`: every entry of the folder was looked at.
  void Leave(Worker& worker, WalkFolder& folder, FileHandle handle, bool whole) {
    worker.queued.clear();
    const bool hasSubfolders = handle.ok() && !worker.subfolders.empty();
    if (hasSubfolders && queue_.Ending()) {
      whole = false;  // its subfolders are never read
    } else if (hasSubfolders) {
      // Inside a folder being counted everything is read; elsewhere the
      // visitor may pick subfolders to skip or count even where it does not
      // descend.
      const bool counting = folder.tally_ != nullptr;
      const bool descend = counting || worker.visitor->Descend();
      for (const DirEntry& entry : worker.subfolders) {
        if (notEntered_.IsTrash(folder, entry)) continue;
        // Left out before the visitor hears of it: a matched folder on
        // another mount is no row. Inside a count it is marked instead.
        if (oneFileSystem_ && !counting && notEntered_.IsMountPoint(folder, entry)) continue;
        FolderTally* tally = folder.tally_;
        if (!counting) {
          const SubfolderChoice choice = worker.visitor->Subfolder(folder, handle.native(), entry);
          if (choice.skip || (choice.tally == nullptr && !descend)) continue;
          tally = choice.tally;
        }
        const char* name = worker.names.Add(entry.name, std::string_view("\0", 1)).data();
        worker.queued.push_back(
            &worker.folders.emplace_back(folder, name, static_cast<std::uint32_t>(entry.name.size()),
                                         FileIdentity{.device = folder.identity_.device, .inode = entry.inode}, tally,
                                         !counting && tally != nullptr));
      }
    }
    if (!worker.queued.empty()) {
      handles_.Keep(folder, std::move(handle), static_cast<std::uint32_t>(worker.queued.size()), worker.toClose);
      worker.toClose.clear();
    }
    // Inside a folder being counted every subfolder queued shares its tally
    // (a trash is not queued at all). They are counted as queued before this
    // folder is marked read and before any other worker can take them, so
    // that the tally is complete only once all of them are read.
    if (folder.tally_ != nullptr) {
      folder.tally_->Queued(worker.queued.size());
      if (whole) folder.tally_->Read();
    }
    queue_.Done(worker.queued, worker.onCallingThread ? WalkQueue::Next::kLeave : WalkQueue::Next::kTake);
  }

  const unsigned threads_;
  const std::chrono::milliseconds tickEvery_;
  const bool oneFileSystem_;
  // The start folder's mount, when the walk keeps to it and the kernel says;
  // set before the workers start and only read by them.
  std::optional<std::uint64_t> startMount_;
  FolderHandleCache handles_;
  WalkQueue queue_;
  WalkCounters counters_;
  FoldersNotEntered notEntered_;  // frozen by Prepare before the workers start
  WalkFolder root_;
  FileHandle startHandle_;  // the start folder's, until the calling thread reads it
  // The calling thread's alone (Tick asserts it): the tick and when it is
  // next due.
  const std::function<void(const WalkProgress&)>* tick_ = nullptr;
  std::chrono::steady_clock::time_point nextTick_;
  std::thread::id callingThread_;
  // One per worker started, added by the calling thread as workers start;
  // a deque, so that a running worker's own stays where it is.
  std::deque<Worker> workers_;
};

WalkOutcome WalkTree(const std::string& start, WalkVisitorFactory& visitors, const WalkSettings& settings,
                     const std::atomic<bool>& stop, const std::function<void(const WalkProgress&)>& tick) {
  TreeWalker walker(settings, stop);
  return walker.Run(start, visitors, tick);
}

}  // namespace quillfen
