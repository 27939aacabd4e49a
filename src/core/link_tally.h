#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/link_table.h"

namespace quillfen {

// What a set of rows holds of the files with several links of a LinkTable:
// per file, its links among the rows (a row path counted once, however
// many rows share it: two masks' rows of one file hold the same links); per
// path, the rows of it in the set. A file frees its blocks when all its
// links are in the set.
struct LinkCounts {
  std::vector<std::uint64_t> inside;  // per file of the table
  std::vector<std::uint32_t> rows;    // per path of the table
  // The blocks of such files that the rows' disk usage holds (a repeated
  // row again, as its disk usage is counted again), and of them what
  // removing the rows frees.
  std::uint64_t linkedDisk = 0;
  std::uint64_t freed = 0;
  std::size_t linkedRows = 0;  // rows marked linked in the set, with entries or without

  std::uint64_t Shortfall() const { return linkedDisk - freed; }
};

// The counts of rows whose path indices are `paths` (LinkTable::kNoPath for
// a linked row without entries): a step per row and per file of theirs.
LinkCounts CountLinks(const LinkTable& table, std::span<const std::uint32_t> paths);

// The counts of a changing set of rows, kept as rows enter and leave it: a
// step per row and per file of it that changes, never the set's length.
// The counts start from no row or from every row (the list's own counts,
// known once per change of the list): then they are the start's plus what
// changed since, and starting again costs the files and paths changed since
// the last start. Not thread-safe: its owner changes and reads it on one
// thread.
class LinkTally {
 public:
  // From no row (null) or from the rows `every` counts.
  void Start(std::shared_ptr<const LinkCounts> every);
  void Enter(const LinkTable& table, std::uint32_t path) { Change(table, path, true); }
  void Leave(const LinkTable& table, std::uint32_t path) { Change(table, path, false); }

  std::uint64_t LinkedDisk() const { return linkedDisk_; }
  std::uint64_t Freed() const { return freed_; }
  std::uint64_t Shortfall() const { return linkedDisk_ - freed_; }
  std::size_t LinkedRows() const { return linkedRows_; }
  // What Shortfall() would be with the rows of `paths` (rows in the set,
  // a path once per row) out of it: a step per row and per file of theirs.
  std::uint64_t ShortfallWithout(const LinkTable& table, std::span<const std::uint32_t> paths) const;

  std::size_t HeldBytes() const;

 private:
  void Change(const LinkTable& table, std::uint32_t path, bool entering);
  std::uint64_t Inside(std::uint32_t file) const {
    return (every_ ? every_->inside[file] : 0) + (inside_.empty() ? 0 : inside_[file]);
  }
  std::uint32_t Rows(std::uint32_t path) const {
    return (every_ ? every_->rows[path] : 0) + (rows_.empty() ? 0 : rows_[path]);
  }

  std::shared_ptr<const LinkCounts> every_;  // the start; null: no row
  // What changed since the start, per file and per path, in arithmetic
  // modulo 2^64 and 2^32 (a count that fell below the start's wraps, and
  // adds back to the true count). Sized at the first change.
  std::vector<std::uint64_t> inside_;
  std::vector<std::uint32_t> rows_;
  // The files and paths changed since the start, each once: what the next
  // start clears.
  std::vector<std::uint32_t> changedFiles_;
  std::vector<std::uint32_t> changedPaths_;
  std::vector<bool> fileChanged_;
  std::vector<bool> pathChanged_;
  std::uint64_t linkedDisk_ = 0;
  std::uint64_t freed_ = 0;
  std::size_t linkedRows_ = 0;
};

}  // namespace quillfen
