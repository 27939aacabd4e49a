#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillfen {

// Why a row is guarded: listed, but never selected or removed, whatever
// mask listed it.
enum class Guard : std::uint8_t {
  None,
  Tracked,       // a file its Git repository's index holds
  HoldsTracked,  // a folder holding a file its Git repository's index holds
  OwnGit,        // a folder holding a `.git` of its own (a nested repository, a submodule)
  KeepFile,      // in or below a folder holding a `.quillfen-keep`, or holding one
  // In a Git work tree whose index could not be read (a broken index, or a
  // build that cannot read indexes): whether Git tracks it cannot be known,
  // so it is kept as if it did.
  IndexUnread,
};

// The guards of a list's rows, apart from the rows (whose `guarded` bit
// says a row has one), keyed by the row's path pointer as FolderTable is.
class GuardTable {
 public:
  // Adds entries in any order; Seal puts them in order for Find.
  void Add(const char* path, Guard guard) { entries_.emplace_back(path, guard); }
  void Seal() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }
  Guard Find(const char* path) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path,
                                     [](const Entry& e, const char* p) { return e.first < p; });
    return at != entries_.end() && at->first == path ? at->second : Guard::None;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::size_t HeldBytes() const { return entries_.capacity() * sizeof(Entry); }
  void clear() { entries_.clear(); }

 private:
  using Entry = std::pair<const char*, Guard>;
  std::vector<Entry> entries_;
};

}  // namespace quillfen
