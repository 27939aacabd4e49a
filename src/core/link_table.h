#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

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
class LinkTable {
 public:
  using Entry = std::pair<const char*, LinkedFile>;

  // Adds entries in any order; Seal puts them in order for Find.
  void Add(const char* path, const LinkedFile& file) { entries_.emplace_back(path, file); }
  void Seal() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }
  // The files with several links of the row whose path starts at `path`.
  std::span<const Entry> Find(const char* path) const {
    const auto [from, to] = std::equal_range(entries_.begin(), entries_.end(), Entry{path, {}},
                                             [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return {from, to};
  }
  bool empty() const { return entries_.empty(); }
  std::size_t HeldBytes() const { return entries_.capacity() * sizeof(Entry); }
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace quillfen
