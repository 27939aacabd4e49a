#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

#include "core/debug_check.h"
#include "platform/file_identity.h"

namespace quillfen {

// A file with several links that a row holds: removing the row frees its
// blocks only when every link to it goes too.
struct LinkedFile {
  FileIdentity identity{};  // per file system: device and inode
  std::uint64_t disk = 0;   // its allocated bytes
  std::uint64_t links = 0;  // its links in all
  std::uint64_t inside = 0;  // of them, those the row holds (a file row: one)
};

// The files with several links that rows hold, apart from the rows: an
// ordinary row (every file of it has one link) has no entry and pays
// nothing. Keyed by the row's path pointer, as FolderTable is, so that rows
// of the same file found by two masks share their entries.
// Sealed, each file is held once (its identity, links and blocks) under a
// dense index, and each row path once (a dense index too) with the files it
// holds and how many of their links: what lets a selection keep, per file,
// its links among the selected rows as rows come and go.
class LinkTable {
 public:
  using Entry = std::pair<const char*, LinkedFile>;
  static constexpr std::uint32_t kNoPath = std::numeric_limits<std::uint32_t>::max();

  // A file's part in a row: which file, and how many of its links the row holds.
  struct Share {
    std::uint32_t file = 0;
    std::uint32_t inside = 0;
  };
  // A file once per file system. Where its rows saw it differently (its
  // links changed during the walk), the most links and the fewest blocks:
  // what removing its links frees is never overstated.
  struct File {
    FileIdentity identity{};
    std::uint64_t disk = 0;
    std::uint64_t links = 0;
  };

  // Adds entries in any order, before Seal; Seal indexes them for the rest.
  void Add(const char* path, const LinkedFile& file) {
    QUILLFEN_ASSERT(paths_.empty());  // sealed tables are not added to
    added_.emplace_back(path, file);
  }
  void Seal();
  // A sealed table with the entries of `more` too (rows appended to the
  // list): the old entries keep their files and their paths' blocks, yet
  // indices change, as paths stay ordered by pointer. A step per entry.
  LinkTable Extended(std::span<const Entry> more) const;
  // The files with several links of the row whose path starts at `path`,
  // as a row carries them out of the list (a trash pass's record) and back.
  std::vector<LinkedFile> FilesOf(const char* path) const;

  // The path index of the row whose path starts at `path`, or kNoPath.
  std::uint32_t PathIndex(const char* path) const {
    const auto at = std::lower_bound(paths_.begin(), paths_.end(), path,
                                     [](const PathEntry& a, const char* b) { return a.path < b; });
    return at == paths_.end() || at->path != path ? kNoPath : static_cast<std::uint32_t>(at - paths_.begin());
  }
  // The files with several links of path `path` (a PathIndex, kNoPath included).
  std::span<const Share> Shares(std::uint32_t path) const {
    if (path == kNoPath) return {};
    return {shares_.data() + paths_[path].firstShare, shares_.data() + ShareEnd(path)};
  }
  // The blocks of those files, each as its row saw it: what the row's disk
  // usage holds of files with several links.
  std::uint64_t PathDisk(std::uint32_t path) const { return path == kNoPath ? 0 : paths_[path].disk; }
  // The same for the row whose path starts at `path`.
  std::span<const Share> Find(const char* path) const { return Shares(PathIndex(path)); }
  const File& FileAt(std::uint32_t file) const { return files_[file]; }
  std::size_t FileCount() const { return files_.size(); }
  std::size_t PathCount() const { return paths_.size(); }

  bool empty() const { return paths_.empty() && added_.empty(); }
  std::size_t HeldBytes() const {
    return added_.capacity() * sizeof(Entry) + paths_.capacity() * sizeof(PathEntry) +
           shares_.capacity() * sizeof(Share) + files_.capacity() * sizeof(File);
  }
  void clear() { *this = LinkTable{}; }

 private:
  struct PathEntry {
    const char* path = nullptr;
    std::uint32_t firstShare = 0;  // its shares end where the next path's begin
    std::uint64_t disk = 0;
  };
  std::size_t ShareEnd(std::uint32_t path) const {
    return path + 1 < paths_.size() ? paths_[path + 1].firstShare : shares_.size();
  }

  std::vector<Entry> added_;       // until Seal
  std::vector<PathEntry> paths_;   // by path pointer
  std::vector<Share> shares_;      // by path, in the order added
  std::vector<File> files_;        // by identity
};

inline void LinkTable::Seal() {
  if (added_.empty()) return;
  std::stable_sort(added_.begin(), added_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  // Each file once: its entries' indices grouped by identity.
  std::vector<std::uint32_t> byFile(added_.size());
  std::iota(byFile.begin(), byFile.end(), 0u);
  const auto identityOf = [&](std::uint32_t i) -> const FileIdentity& { return added_[i].second.identity; };
  std::sort(byFile.begin(), byFile.end(), [&](std::uint32_t a, std::uint32_t b) {
    const FileIdentity& x = identityOf(a);
    const FileIdentity& y = identityOf(b);
    return x.device != y.device ? x.device < y.device : x.inode < y.inode;
  });
  std::vector<std::uint32_t> fileOf(added_.size());
  for (std::uint32_t i : byFile) {
    const LinkedFile& entry = added_[i].second;
    if (files_.empty() || files_.back().identity != entry.identity) {
      files_.push_back({.identity = entry.identity, .disk = entry.disk, .links = entry.links});
    } else {
      files_.back().disk = std::min(files_.back().disk, entry.disk);
      files_.back().links = std::max(files_.back().links, entry.links);
    }
    fileOf[i] = static_cast<std::uint32_t>(files_.size() - 1);
  }
  shares_.reserve(added_.size());
  for (std::uint32_t i = 0; i < added_.size(); ++i) {
    const auto& [path, entry] = added_[i];
    if (paths_.empty() || paths_.back().path != path)
      paths_.push_back({.path = path, .firstShare = static_cast<std::uint32_t>(shares_.size()), .disk = 0});
    paths_.back().disk += entry.disk;
    // A row holds at most every link of a file, which a 32-bit count numbers.
    const std::uint64_t inside = std::min<std::uint64_t>(entry.inside, std::numeric_limits<std::uint32_t>::max());
    shares_.push_back({.file = fileOf[i], .inside = static_cast<std::uint32_t>(inside)});
  }
  added_ = {};
}

inline LinkTable LinkTable::Extended(std::span<const Entry> more) const {
  QUILLFEN_ASSERT(added_.empty());  // only a sealed table is extended
  LinkTable extended;
  extended.added_.reserve(shares_.size() + more.size());
  for (std::uint32_t path = 0; path < paths_.size(); ++path) {
    // Each file at its own blocks, the last taking what is left of the
    // path's: the path's blocks stay as its row saw them.
    std::uint64_t left = paths_[path].disk;
    const std::span<const Share> shares = Shares(path);
    for (std::size_t i = 0; i < shares.size(); ++i) {
      const File& file = files_[shares[i].file];
      const std::uint64_t disk = i + 1 == shares.size() ? left : std::min(left, file.disk);
      left -= disk;
      extended.added_.emplace_back(paths_[path].path, LinkedFile{.identity = file.identity,
                                                                 .disk = disk,
                                                                 .links = file.links,
                                                                 .inside = shares[i].inside});
    }
  }
  extended.added_.insert(extended.added_.end(), more.begin(), more.end());
  extended.Seal();
  return extended;
}

inline std::vector<LinkedFile> LinkTable::FilesOf(const char* path) const {
  std::vector<LinkedFile> files;
  for (const Share& share : Find(path)) {
    const File& file = files_[share.file];
    files.push_back({.identity = file.identity, .disk = file.disk, .links = file.links, .inside = share.inside});
  }
  return files;
}

}  // namespace quillfen
