#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/folder_table.h"
#include "core/guard_table.h"
#include "core/link_table.h"
#include "core/path_store.h"
#include "platform/row_facts.h"

namespace quillfen {

// What a row is made from: its facts whole, and what kind of row it is.
struct NewRow {
  RowFacts facts;
  bool folder = false;  // its path ends in '/'; the list's FolderTable holds its counts
  bool linked = false;  // it holds a file with several links (the list's LinkTable says which)
};

// One found file or folder (a path ending in '/', whose counts the list's
// FolderTable holds): its full path (raw bytes recorded in a PathStore) and
// what the search learnt of it, whose identity removal checks before it acts.
// Kept small, within its path plus 48 bytes with what the list holds beside
// it: a million rows are sorted by moving these. So its facts are packed:
// the path's length and the file's volume (device, high half of the inode)
// are recorded with the path; the time and the disk usage take 32 bits each
// where they fit (nearly always), and a row where one does not keeps all its
// facts whole before its path (spilled), as every folder row does, whose
// figures are known only once the walk is over. Every fact reads back
// exactly, from the row alone, through Facts() (or the few members below
// that the sorts and the totals read). Made by StoreRow only.
struct ResultRow {
  const char* path = nullptr;  // recorded by PathStore::AddRecorded
  std::uint64_t bytes = 0;     // always here, spilled or not: a pass cut short in a folder row changes it
  ListedStamp stamp{};
  std::uint32_t inodeLow = 0;      // the inode's low half; its volume holds the rest
  std::uint32_t modifiedCode = 0;  // 0: kUnknownModified; else seconds since 1970, plus one
  std::uint32_t diskBlocks = 0;    // disk usage in 512-byte units
  std::uint32_t nameRank : 28 = 0;  // place in path order, while the owner says ranks are valid
  // A folder row (its path ends in '/'): marked in the row so that totals
  // count folders without reading paths.
  std::uint32_t folder : 1 = 0;
  // A guarded row (the list's GuardTable says why): never selected by the
  // list, never removed by a pass.
  std::uint32_t guarded : 1 = 0;
  // It holds a file with several links (the list's LinkTable says which):
  // what removing it frees depends on the other rows removed with it.
  std::uint32_t linked : 1 = 0;
  // Its facts but `bytes` are the RowFacts recorded before its path, and the
  // packed members above mean nothing.
  std::uint32_t spilled : 1 = 0;

  std::string_view Path() const {
    return path == nullptr ? std::string_view{} : std::string_view(path, PathStore::RecordedLength(path));
  }
  // Everything the search learnt of it, whole.
  RowFacts Facts() const;
  std::int64_t Modified() const {
    if (spilled) return SpilledFacts().modified;
    return modifiedCode == 0 ? kUnknownModified : std::int64_t{modifiedCode} - 1;
  }
  std::uint64_t Disk() const { return spilled ? SpilledFacts().disk : std::uint64_t{diskBlocks} * 512; }
  FileIdentity Identity() const;

  // A folder row's figures, once its count is over (a file row's never
  // change): written into its record, which rows of the same folder share.
  // Only before the rows are shared with another thread.
  void SetDisk(std::uint64_t disk);
  void SetModified(std::int64_t modified);

 private:
  RowFacts SpilledFacts() const;
};
// 40 bytes on every platform: with the path's length and volume (two bytes
// for most paths), the selection (under a byte a row) and the store's unused
// block ends, a row stays within its path plus 48 bytes. 64 bytes, as the
// facts were whole in the row, held 67 beyond the path.
static_assert(sizeof(ResultRow) <= 40);
// How many rows nameRank can number.
inline constexpr std::size_t kRankLimit = std::size_t{1} << 28;

// Orders two rows by modification time, unknown first: on the packed codes,
// which keep the times' order, unless a row keeps its facts whole.
inline int CompareModified(const ResultRow& a, const ResultRow& b) {
  if (!a.spilled && !b.spilled) return a.modifiedCode < b.modifiedCode ? -1 : (a.modifiedCode > b.modifiedCode ? 1 : 0);
  const std::int64_t x = a.Modified();
  const std::int64_t y = b.Modified();
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Records the path `first` followed by `second` in `store` and makes its row.
ResultRow StoreRow(PathStore& store, const NewRow& made, std::string_view first, std::string_view second = {});

// Rows with the store their paths point into: what a search hands over.
struct ResultRows {
  PathStore paths;
  std::vector<ResultRow> rows;
  bool ranked = false;  // sorted by path at some point, with nameRank set
  FolderTable folders;  // what the folder rows hold, sealed
  GuardTable guards;    // why the guarded rows are, sealed
  LinkTable links;      // the linked rows' files with several links, sealed
  // Some file may have several rows (two masks listed it; they share its
  // path pointer). False promises there are none; true only that there may be.
  bool mayRepeat = false;
};

}  // namespace quillfen
