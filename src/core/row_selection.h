#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/link_tally.h"
#include "core/result_row.h"

namespace quillfen {

// Which rows of a list are selected, one bit per row in display order, with
// the count, the folder rows and the bytes of the selected rows kept up to
// date as ranges change. The rows go by in blocks of 64, each with its own byte total and
// selected bytes, so that a range costs one step per block it covers and a
// walk of the rows only in the two blocks at its ends; selecting or clearing
// everything is one step per block and reads no row at all.
// The bytes of some rows and what they take on disk, summed together.
struct RowAmount {
  std::uint64_t bytes = 0;
  std::uint64_t disk = 0;

  static RowAmount Of(const ResultRow& row) { return {.bytes = row.bytes, .disk = row.Disk()}; }
  RowAmount& operator+=(const RowAmount& other) {
    bytes += other.bytes;
    disk += other.disk;
    return *this;
  }
  RowAmount& operator-=(const RowAmount& other) {
    bytes -= other.bytes;
    disk -= other.disk;
    return *this;
  }
  friend RowAmount operator+(RowAmount a, const RowAmount& b) { return a += b; }
  friend RowAmount operator-(RowAmount a, const RowAmount& b) { return a -= b; }
};

class RowSelection {
 public:
  // Whole blocks of a selection as they were when saved, for Restore: the
  // blocks from firstBlock on, one after another, each with its bits and the
  // bytes of its selected rows.
  struct Saved {
    std::size_t rows = 0;  // the size() of the selection they came from
    std::size_t firstBlock = 0;
    std::vector<std::uint64_t> bits;
    std::vector<RowAmount> selectedBytes;

    bool empty() const { return bits.empty(); }
    // The rows the saved blocks hold: [FirstRow(), EndRow()).
    std::size_t FirstRow() const { return firstBlock * kBlock; }
    std::size_t EndRow() const { return std::min(rows, (firstBlock + bits.size()) * kBlock); }
    // Whether a row of [FirstRow(), EndRow()) was selected.
    bool Selected(std::size_t row) const { return (bits[row / kBlock - firstBlock] >> (row % kBlock)) & 1u; }
  };

  // The linked rows whose selection a change turned, by their path index in
  // the list's LinkTable (LinkTable::kNoPath for a row without entries).
  struct LinkedTurns {
    std::vector<std::uint32_t> entered;
    std::vector<std::uint32_t> left;
    void clear() {
      entered.clear();
      left.clear();
    }
  };

  RowSelection() = default;
  // Nothing selected among `rows`, whose byte totals it takes in blocks, and
  // with `links` (the rows' LinkTable, sealed), each linked row's path index
  // and what every row holds of files with several links: a walk of every
  // row, meant for a worker thread.
  explicit RowSelection(const std::vector<ResultRow>& rows, const LinkTable* links = nullptr);
  // The selection carried into a new order: row i of `rows` is selected
  // when row from[i] of `old` was. Also a walk of every row. When `rows` are
  // fewer than old's (some left the list), `links` counts what the rest hold.
  RowSelection(const std::vector<ResultRow>& rows, const RowSelection& old, const std::vector<std::uint32_t>& from,
               const LinkTable* links = nullptr);

  std::size_t size() const { return size_; }
  bool Selected(std::size_t i) const { return (bits_[i / kBlock] >> (i % kBlock)) & 1u; }
  std::size_t Count() const { return count_; }
  std::uint64_t Bytes() const { return bytes_.bytes; }
  std::uint64_t TotalBytes() const { return total_.bytes; }
  // What the selected rows, and all, take on disk.
  std::uint64_t Disk() const { return bytes_.disk; }
  std::uint64_t TotalDisk() const { return total_.disk; }
  // Folder rows selected, and in all.
  std::size_t Folders() const { return folders_; }
  std::size_t TotalFolders() const { return totalFolders_; }
  // Guarded rows in all, and their bytes.
  std::size_t TotalGuarded() const { return totalGuarded_; }
  std::uint64_t GuardedBytes() const { return guardedBytes_.bytes; }
  std::uint64_t GuardedDisk() const { return guardedBytes_.disk; }
  // Linked row i's path index in the LinkTable it was made with; kNoPath
  // for a row without entries there, or one that is not linked.
  std::uint32_t LinkPath(std::size_t i) const;
  // What every row holds of files with several links; null while no row is linked.
  const std::shared_ptr<const LinkCounts>& EveryLink() const { return everyLink_; }
  // How many rows of the LinkTable it was made with (0: made without one).
  std::size_t LinkTablePaths() const { return linkTablePaths_; }
  // Linked rows selected: a step per block.
  std::size_t SelectedLinked() const;

  // Rows [first, last) of `rows` (the rows this selection was made for)
  // become selected or not; a guarded row never becomes selected. The
  // linked rows turned are added to `turns`, when given.
  void SetRange(const std::vector<ResultRow>& rows, std::size_t first, std::size_t last, bool selected,
                LinkedTurns* turns = nullptr);
  // Every row, or none; guarded rows too only when `guardedToo` (so that a
  // pass over every row can say it skipped them).
  void SetAll(bool selected, bool guardedToo = false);
  // Appends the last rows of `rows`, beyond size(), each selected. With
  // `links` (the LinkTable extended by the appended rows, sealed), every
  // linked row takes its path index there and what every row holds is
  // counted again: a step per linked row. Without it, an appended linked
  // row has no entries.
  void AppendSelected(const std::vector<ResultRow>& rows, const LinkTable* links = nullptr);
  // The first selected row at or after `from`.
  std::optional<std::size_t> FirstSelected(std::size_t from) const;
  // The first folder row at or after `from`, of all or of the selected
  // ones: a step per block passed over.
  std::optional<std::size_t> NextFolder(std::size_t from, bool selectedOnly = false) const;
  // The same for guarded rows.
  std::optional<std::size_t> NextGuarded(std::size_t from, bool selectedOnly = false) const;
  // The same for rows holding a file with several links.
  std::optional<std::size_t> NextLinked(std::size_t from, bool selectedOnly = false) const;
  // The first linked row at or after `from` that is not selected.
  std::optional<std::size_t> NextUnselectedLinked(std::size_t from) const;
  // The end of the run of selected rows that starts at `from`: the first
  // row after it that is not selected, or size().
  std::size_t RunEnd(std::size_t from) const;

  // Adds to `saved` the blocks of rows [first, last) it does not hold yet,
  // as they are now: its span grows to reach them and never shrinks, so that
  // it keeps what its blocks were when the first of them was saved. A set
  // saved from a selection of another size starts afresh. Costs the blocks
  // added, never the list.
  void Save(std::size_t first, std::size_t last, Saved& saved) const;
  // Puts the saved blocks back as they were, with the count and the bytes:
  // one step per saved block. A set saved from a selection of another size
  // is stale and ignored. The linked rows turned are added to `turns`.
  void Restore(const Saved& saved, LinkedTurns* turns = nullptr);

  std::size_t HeldBytes() const;

 private:
  static constexpr std::size_t kBlock = 64;
  // Sets the bits of `changed` in block `block` to `selected`, their rows
  // holding `bytes`; `changed` holds only bits that differ from it now.
  void Apply(std::size_t block, std::uint64_t changed, RowAmount bytes, bool selected);
  // Adds the linked rows among `changed`, in block `block`, to `turns`.
  void NoteTurns(std::size_t block, std::uint64_t changed, bool selected, LinkedTurns* turns) const;
  // Makes linkFirst_ from linkBits_, and everyLink_ from linkPaths_ (with `links`).
  void IndexLinks(const LinkTable* links);
  // The bits of block `block` that stand for rows.
  std::uint64_t BlockMask(std::size_t block) const;
  // Which rows of block `block` are guarded: none when no row is.
  std::uint64_t GuardBits(std::size_t block) const { return guardBits_.empty() ? 0 : guardBits_[block]; }
  RowAmount BlockGuardedBytes(std::size_t block) const { return guardBytes_.empty() ? RowAmount{} : guardBytes_[block]; }

  std::vector<std::uint64_t> bits_;
  std::vector<RowAmount> blockBytes_;     // all rows' bytes, per block
  std::vector<RowAmount> blockSelected_;  // selected rows' bytes, per block
  std::vector<std::uint64_t> folderBits_;     // which rows are folders, per block
  // Which rows are guarded, and their bytes, per block; both empty while no
  // row is, as in nearly every list.
  std::vector<std::uint64_t> guardBits_;
  std::vector<RowAmount> guardBytes_;
  // Which rows hold a file with several links, per block; empty while none
  // does. Then also, per block, how many linked rows lie before it, and each
  // linked row's path index, in order: a row's index is found in one step.
  std::vector<std::uint64_t> linkBits_;
  std::vector<std::uint32_t> linkFirst_;
  std::vector<std::uint32_t> linkPaths_;
  std::shared_ptr<const LinkCounts> everyLink_;  // shared by the copies: it changes only with the rows
  std::size_t linkTablePaths_ = 0;
  std::size_t totalGuarded_ = 0;
  RowAmount guardedBytes_;
  std::size_t size_ = 0;
  std::size_t count_ = 0;
  std::size_t folders_ = 0;
  std::size_t totalFolders_ = 0;
  RowAmount bytes_;
  RowAmount total_;
};

}  // namespace quillfen
