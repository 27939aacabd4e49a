/*
 * Measures how much of a set of rows' disk usage would stay taken after their removal because
 * files they hold have links elsewhere. CountLinks works it out from scratch; LinkTally keeps the
 * same figures as rows enter and leave, storing only differences from a shared starting count.
 * Start resets those differences, Change applies a single row, and ShortfallWithout tries out
 * removals without changing anything. Path and file indices mean something only for the table they
 * came from, so a switch of table needs a Start first.
 */
#include "core/link_tally.h"

#include <unordered_map>
#include <utility>

#include "core/debug_check.h"

namespace quillfen {

LinkCounts CountLinks(const LinkTable& table, std::span<const std::uint32_t> paths) {
  LinkCounts counts;
  counts.inside.assign(table.FileCount(), 0);
  counts.rows.assign(table.PathCount(), 0);
  for (const std::uint32_t path : paths) {
    ++counts.linkedRows;
    if (path == LinkTable::kNoPath) continue;
    counts.linkedDisk += table.PathDisk(path);
    // A repeated path adds its blocks again above, but its links only once: two rows of one path
    // name the same links, and counting both could make a file look fully held.
    if (counts.rows[path]++ != 0) continue;
    for (const LinkTable::Share& share : table.Shares(path)) counts.inside[share.file] += share.inside;
  }
  for (std::uint32_t file = 0; file < counts.inside.size(); ++file) {
    // With 3 links and rows holding 2 of them, nothing is freed; another path's row holding the
    // third adds the file's blocks once.
    if (counts.inside[file] >= table.FileAt(file).links) counts.freed += table.FileAt(file).disk;
  }
  return counts;
}

void LinkTally::Start(std::shared_ptr<const LinkCounts> every) {
  // Only entries listed as changed are zeroed; the arrays keep their size, so Change can tell by
  // size whether they still fit its table.
  for (const std::uint32_t file : changedFiles_) {
    inside_[file] = 0;
    fileChanged_[file] = false;
  }
  for (const std::uint32_t path : changedPaths_) {
    rows_[path] = 0;
    pathChanged_[path] = false;
  }
  changedFiles_.clear();
  changedPaths_.clear();
  every_ = std::move(every);
  linkedDisk_ = every_ ? every_->linkedDisk : 0;
  freed_ = every_ ? every_->freed : 0;
  linkedRows_ = every_ ? every_->linkedRows : 0;
}

void LinkTally::Change(const LinkTable& table, std::uint32_t path, bool entering) {
  if (entering) {
    ++linkedRows_;
  } else {
    QUILLFEN_ASSERT(linkedRows_ > 0);
    --linkedRows_;
  }
  if (path == LinkTable::kNoPath) return;
  QUILLFEN_ASSERT(!every_ || (every_->rows.size() == table.PathCount() && every_->inside.size() == table.FileCount()));
  if (rows_.size() != table.PathCount() || inside_.size() != table.FileCount()) {
    // Another table than the last one changed: nothing has changed since the start.
    QUILLFEN_ASSERT(changedFiles_.empty() && changedPaths_.empty());
    rows_.assign(table.PathCount(), 0);
    pathChanged_.assign(table.PathCount(), false);
    inside_.assign(table.FileCount(), 0);
    fileChanged_.assign(table.FileCount(), false);
  }
  // Read before the difference is altered, since it decides below whether this is the path's first
  // row in or last row out.
  const std::uint32_t before = Rows(path);
  QUILLFEN_ASSERT(entering || before > 0);
  if (!pathChanged_[path]) {
    pathChanged_[path] = true;
    changedPaths_.push_back(path);
  }
  // If the start counted 2 rows and one leaves, the difference wraps to 2^32 - 1, and Rows adds it
  // to 2 and gets 1.
  rows_[path] += entering ? 1u : ~0u;  // minus one, modulo 2^32
  const std::uint64_t disk = table.PathDisk(path);
  linkedDisk_ = entering ? linkedDisk_ + disk : linkedDisk_ - disk;
  // A path's links count once, as its first row enters or its last leaves.
  if (before != (entering ? 0u : 1u)) return;
  for (const LinkTable::Share& share : table.Shares(path)) {
    const LinkTable::File& file = table.FileAt(share.file);
    const std::uint64_t was = Inside(share.file);
    const std::uint64_t now = entering ? was + share.inside : was - share.inside;
    if (!fileChanged_[share.file]) {
      fileChanged_[share.file] = true;
      changedFiles_.push_back(share.file);
    }
    inside_[share.file] += now - was;  // modulo 2^64, as the start's count plus this is the count
    const bool wasFreed = was >= file.links;
    const bool nowFreed = now >= file.links;
    // Blocks move only when the count crosses the file's link total. For 3 links, going from 2 to
    // 3 adds them, and going from 3 to 2 takes them off.
    if (wasFreed != nowFreed) freed_ = nowFreed ? freed_ + file.disk : freed_ - file.disk;
  }
}

std::uint64_t LinkTally::ShortfallWithout(const LinkTable& table, std::span<const std::uint32_t> paths) const {
  if (paths.empty()) return Shortfall();
  std::uint64_t linkedDisk = linkedDisk_;
  std::unordered_map<std::uint32_t, std::uint32_t> leaving;  // path: its rows leaving
  for (const std::uint32_t path : paths) {
    if (path == LinkTable::kNoPath) continue;
    linkedDisk -= table.PathDisk(path);
    ++leaving[path];
  }
  std::unordered_map<std::uint32_t, std::uint64_t> lost;  // file: its links leaving
  for (const auto& [path, rows] : leaving) {
    QUILLFEN_ASSERT(rows <= Rows(path));
    // `paths` lists a path once per leaving row, so its links go only if those rows are all the
    // set has of it.
    if (rows != Rows(path)) continue;  // another row of the path stays
    for (const LinkTable::Share& share : table.Shares(path)) lost[share.file] += share.inside;
  }
  std::uint64_t freed = freed_;
  for (const auto& [index, links] : lost) {
    const LinkTable::File& file = table.FileAt(index);
    const std::uint64_t was = Inside(index);
    // Losses are summed per file first, so a file losing links through several paths has its
    // blocks taken off once, and only if it was fully held.
    if (was >= file.links && was - links < file.links) freed -= file.disk;
  }
  return linkedDisk - freed;
}

std::size_t LinkTally::HeldBytes() const {
  return inside_.capacity() * sizeof(std::uint64_t) +
         (rows_.capacity() + changedFiles_.capacity() + changedPaths_.capacity()) * sizeof(std::uint32_t) +
         (fileChanged_.capacity() + pathChanged_.capacity()) / 8;
}

}  // namespace quillfen
