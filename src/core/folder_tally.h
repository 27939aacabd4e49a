#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/debug_check.h"
#include "core/folder_table.h"
#include "platform/row_facts.h"
#include "core/link_table.h"

namespace quillfen {

// The running count of one matched folder while the walk reads what lies
// below it, on any of its workers.
//
// Thread rule: every worker that reads a folder below this one adds to it
// (relaxed atomics, one add per folder read; the set of files with several
// links under its mutex); it is read only once the walk's workers are joined.
class FolderTally {
 public:
  // Folders under it (the matched folder itself among them) are queued by the
  // worker that lists their parent, before the queue hands them on, and each
  // is marked read by the worker that read it whole, after its own subfolders
  // were queued. So the count only reaches zero once every folder below was
  // read, whatever order the workers take them in.
  void Queued(std::uint64_t folders) {
    // The folder queuing them is below this one and not yet marked read.
    [[maybe_unused]] const std::uint64_t before = unread_.fetch_add(folders, std::memory_order_relaxed);
    QUILLFEN_ASSERT(before > 0);
  }
  void Read() {
    [[maybe_unused]] const std::uint64_t before = unread_.fetch_sub(1, std::memory_order_relaxed);
    QUILLFEN_ASSERT(before > 0);
  }

  void Add(std::uint64_t bytes, std::uint64_t disk, std::uint64_t files, std::uint64_t folders) {
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    disk_.fetch_add(disk, std::memory_order_relaxed);
    files_.fetch_add(files, std::memory_order_relaxed);
    folders_.fetch_add(folders, std::memory_order_relaxed);
  }
  // Whether a file with several links is met here for the first time: its
  // other names below the folder add no bytes. It is counted among the
  // links the folder holds. One file system only, so the inode alone tells
  // files apart.
  bool FirstLink(const FileIdentity& identity, std::uint64_t links, std::uint64_t disk) {
    const std::lock_guard<std::mutex> hold(mutex_);
    const auto [at, first] = linked_.try_emplace(identity.inode, LinkedFile{.identity = identity,
                                                                             .disk = disk,
                                                                             .links = links,
                                                                             .inside = 0});
    ++at->second.inside;
    return first;
  }
  // A modification time met below it (a file's, or a folder's read there):
  // the tally keeps the newest.
  void Modified(std::int64_t seconds) {
    std::int64_t newest = newest_.load(std::memory_order_relaxed);
    while (seconds > newest && !newest_.compare_exchange_weak(newest, seconds, std::memory_order_relaxed)) {
    }
  }
  void MarkMount() { holdsMount_.store(true, std::memory_order_relaxed); }
  // An entry below it named `name`: a `.git` or a `.quillfen-keep` guards it.
  void Saw(std::string_view name) {
    if (name == ".git") holdsGit_.store(true, std::memory_order_relaxed);
    if (name == ".quillfen-keep") holdsKeep_.store(true, std::memory_order_relaxed);
  }

  // Once the walk is over.
  FolderContents Contents() const {
    return {.bytes = bytes_.load(std::memory_order_relaxed),
            .disk = disk_.load(std::memory_order_relaxed),
            .files = files_.load(std::memory_order_relaxed),
            .folders = folders_.load(std::memory_order_relaxed),
            .holdsMount = holdsMount_.load(std::memory_order_relaxed),
            .partlyRemoved = false,
            .holdsGit = holdsGit_.load(std::memory_order_relaxed),
            .holdsKeep = holdsKeep_.load(std::memory_order_relaxed)};
  }
  // Once the walk is over: the newest modification time met below it, or
  // kUnknownModified where none was.
  std::int64_t Newest() const { return newest_.load(std::memory_order_relaxed); }
  // Once the walk is over: its files with several links, with how many of
  // their links lie below it (a link of theirs may lie outside).
  std::vector<LinkedFile> Linked() const {
    std::vector<LinkedFile> files;
    files.reserve(linked_.size());
    for (const auto& [inode, file] : linked_) files.push_back(file);
    return files;
  }
  // Once the walk is over: whether every folder below was read. Only a
  // stopped or failed walk leaves one unread, and then the counts fall short.
  bool Complete() const { return unread_.load(std::memory_order_relaxed) == 0; }

 private:
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<std::uint64_t> disk_{0};
  std::atomic<std::uint64_t> files_{0};
  std::atomic<std::uint64_t> folders_{0};
  std::atomic<std::int64_t> newest_{kUnknownModified};
  std::atomic<bool> holdsMount_{false};
  std::atomic<bool> holdsGit_{false};
  std::atomic<bool> holdsKeep_{false};
  // Folders queued under it and not yet read whole; it starts with the
  // matched folder itself, which is queued as the tally is made. Only the
  // walk's workers change it (the rule at Queued); it is read once they are
  // joined.
  std::atomic<std::uint64_t> unread_{1};
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, LinkedFile> linked_;  // guarded by mutex_
};

}  // namespace quillfen
