#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillfen {

// A file whose place by a folder showed it to be a by-product of a build.
struct EvidenceMarker {
  std::string name;     // as found ("Cargo.toml", "App.csproj")
  bool inside = false;  // inside the folder, else beside it
  friend bool operator==(const EvidenceMarker&, const EvidenceMarker&) = default;
};

// Why a folder was listed, beyond its name: empty for a mask that asked for
// nothing more. Each condition that held is here, not only the first.
struct FolderEvidence {
  bool cacheDirTag = false;  // a CACHEDIR.TAG with the signature inside
  bool gitIgnored = false;   // ignored by its Git repository
  std::vector<EvidenceMarker> markers = {};

  bool empty() const { return !cacheDirTag && !gitIgnored && markers.empty(); }
  void AddMarker(EvidenceMarker marker) {
    if (std::find(markers.begin(), markers.end(), marker) == markers.end()) markers.push_back(std::move(marker));
  }
  friend bool operator==(const FolderEvidence&, const FolderEvidence&) = default;
};

// What a folder listed as one row holds, counted by the walk.
struct FolderContents {
  std::uint64_t bytes = 0;    // of every regular file below it, each file once
  std::uint64_t disk = 0;     // what those files take on disk, each once
  std::uint64_t files = 0;    // entries below it that are not folders (links included)
  std::uint64_t folders = 0;  // folders below it, not counting itself
  bool holdsMount = false;    // it is, or holds, the root of a mounted file system
  // A pass cut short inside it: some of what it held is gone, and the
  // counts above are what is left of the files and bytes.
  bool partlyRemoved = false;
  // It holds, at any depth, a `.git` (a repository of its own) or a
  // `.quillfen-keep`: what guards it.
  bool holdsGit = false;
  bool holdsKeep = false;
  // Why it was listed, read as it was found; its Git repository's ignoring
  // it is noted there too, once the walk is over.
  FolderEvidence evidence = {};
};

// What rows come to, counted alike wherever rows are counted (the question
// before a pass, its progress and outcome, the list's totals, the command
// line's): a file row is one file; a folder row is the files inside it,
// and itself with every folder inside it, each once, as folders.
struct RowCount {
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t bytes = 0;
  // What the rows take on disk, and what removing them all would free: the
  // blocks of every file of theirs whose links all lie among them, each file
  // once. Counted for the list's totals and the question before a pass;
  // zero in what a pass says went.
  std::uint64_t disk = 0;
  std::uint64_t freed = 0;

  RowCount& operator+=(const RowCount& other) {
    files += other.files;
    folders += other.folders;
    bytes += other.bytes;
    disk += other.disk;
    freed += other.freed;
    return *this;
  }
  friend bool operator==(const RowCount&, const RowCount&) = default;
};

// The count of one row of `bytes`: a folder row when `contents` is given.
inline RowCount CountOf(const FolderContents* contents, std::uint64_t bytes) {
  if (contents == nullptr) return {.files = 1, .folders = 0, .bytes = bytes};
  return {.files = contents->files, .folders = contents->folders + 1, .bytes = bytes};
}

// The contents of the folder rows of a list, apart from the rows: file rows,
// nearly all of them, stay as small as they are. Keyed by the row's path
// pointer, which stays put in its PathStore however the rows are ordered, and
// which rows of the same folder found by two masks share.
class FolderTable {
 public:
  // Adds entries in any order; Seal puts them in order for Find.
  void Add(const char* path, const FolderContents& contents) { entries_.emplace_back(path, contents); }
  void Seal() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }
  // The contents of the folder row whose path starts at `path`, or null for a file row.
  const FolderContents* Find(const char* path) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path,
                                     [](const Entry& e, const char* p) { return e.first < p; });
    return at != entries_.end() && at->first == path ? &at->second : nullptr;
  }
  // What is left of a folder row a pass cut short: sealed order is kept,
  // as the key does not change, and so is the evidence it was listed on.
  // False when no row has that path.
  bool Replace(const char* path, const FolderContents& contents) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path,
                                     [](const Entry& e, const char* p) { return e.first < p; });
    if (at == entries_.end() || at->first != path) return false;
    FolderEvidence evidence = std::move(at->second.evidence);
    at->second = contents;
    at->second.evidence = std::move(evidence);
    return true;
  }
  // Notes that the folder row at `path` is ignored by its Git repository,
  // which is asked once the walk is over; false when no row has that path.
  bool NoteGitIgnored(const char* path) {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), path,
                                     [](const Entry& e, const char* p) { return e.first < p; });
    if (at == entries_.end() || at->first != path) return false;
    at->second.evidence.gitIgnored = true;
    return true;
  }
  bool empty() const { return entries_.empty(); }
  std::size_t HeldBytes() const { return entries_.capacity() * sizeof(Entry); }
  void clear() { entries_.clear(); }

 private:
  using Entry = std::pair<const char*, FolderContents>;
  std::vector<Entry> entries_;
};

}  // namespace quillfen
