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

// One found file or folder (a path ending in '/', whose counts the list's
// FolderTable holds): its full path (raw bytes held by a PathStore) and what
// the search learnt of it, whose identity removal checks before it acts.
// Kept small: a million rows are sorted by moving these. Made with
// designated initializers only, so that a member added anywhere moves no
// value into another's place.
struct ResultRow {
  const char* path = nullptr;
  RowFacts facts;
  std::uint32_t length = 0;
  std::uint32_t nameRank : 29 = 0;  // place in path order, while the owner says ranks are valid
  // A folder row (its path ends in '/'): marked in the row so that totals
  // count folders without reading paths. A bit beside the rank rather than
  // a member of RowFacts, which would make every row 8 bytes longer.
  std::uint32_t folder : 1 = 0;
  // A guarded row (the list's GuardTable says why): never selected by the
  // list, never removed by a pass.
  std::uint32_t guarded : 1 = 0;
  // It holds a file with several links (the list's LinkTable says which):
  // what removing it frees depends on the other rows removed with it.
  std::uint32_t linked : 1 = 0;

  std::string_view Path() const { return {path, length}; }
};
// 64 since rows carry their modification time and their disk usage
// (RowFacts); bringing rows back within their path plus 48 bytes is work of
// its own (side tables or packed figures).
static_assert(sizeof(ResultRow) <= 64);
// How many rows nameRank can number.
inline constexpr std::size_t kRankLimit = std::size_t{1} << 29;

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
