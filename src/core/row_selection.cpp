/*
 * Tracks the selection of a row list as 64-bit words, one per block of 64 rows, and keeps running
 * totals beside them. The constructors walk the rows once to build the folder, link and guard
 * words and the per-block amounts; later changes mostly combine words. SetRange works out which
 * bits really turn and hands them to NoteTurns and Apply, while SetAll, AppendSelected and Restore
 * update the totals themselves. Bits past the last row stay zero, which the searches and counts
 * rely on. Callers must pass the same rows, in the same order, that the selection was made from.
 */
#include "core/row_selection.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "core/debug_check.h"

namespace quillfen {

// The block count rounds up: 65 rows give (65 + 63) / 64 = 2 blocks. The other vectors take their
// length from bits_, which works because bits_ is declared before them and so is initialized
// first.
RowSelection::RowSelection(const std::vector<ResultRow>& rows, const LinkTable* links)
    : bits_((rows.size() + kBlock - 1) / kBlock, 0),
      blockBytes_(bits_.size()),
      blockSelected_(bits_.size()),
      folderBits_(bits_.size(), 0),
      size_(rows.size()) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    blockBytes_[i / kBlock] += RowAmount::Of(rows[i]);
    // The flag is widened to 64 bits before the shift, since the shift can reach 63.
    folderBits_[i / kBlock] |= std::uint64_t{rows[i].folder} << (i % kBlock);
    if (rows[i].linked) {
      // The link words are made only at the first linked row, so an empty linkBits_ means that no
      // row is linked.
      if (linkBits_.empty()) linkBits_.assign(bits_.size(), 0);
      linkBits_[i / kBlock] |= std::uint64_t{1} << (i % kBlock);
      linkPaths_.push_back(links == nullptr ? LinkTable::kNoPath : links->PathIndex(rows[i].path));
    }
  }
  // Needs linkBits_ and linkPaths_ complete, so it comes after the walk.
  IndexLinks(links);
  for (const RowAmount& bytes : blockBytes_) total_ += bytes;
  for (const std::uint64_t folders : folderBits_) totalFolders_ += static_cast<std::size_t>(std::popcount(folders));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].guarded) continue;
    // Both guard vectors are made together at the first guarded row; later code tests either for
    // emptiness.
    if (guardBits_.empty()) {
      guardBits_.assign(bits_.size(), 0);
      guardBytes_.assign(bits_.size(), {});
    }
    guardBits_[i / kBlock] |= std::uint64_t{1} << (i % kBlock);
    guardBytes_[i / kBlock] += RowAmount::Of(rows[i]);
    ++totalGuarded_;
    guardedBytes_ += RowAmount::Of(rows[i]);
  }
}

// from[i] is the old position of new row i, so `from` needs an entry for each new row. The
// delegated constructor gets no table and leaves kNoPath for every linked row; the real indexes
// are then copied from `old`, which avoids looking up any path again.
RowSelection::RowSelection(const std::vector<ResultRow>& rows, const RowSelection& old,
                           const std::vector<std::uint32_t>& from, const LinkTable* links)
    : RowSelection(rows) {
  if (!linkPaths_.empty()) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      // linkPaths_ has one entry per linked row in row order, so `next` advances only on linked
      // rows.
      if (rows[i].linked) linkPaths_[next++] = old.LinkPath(from[i]);
    }
  }
  linkTablePaths_ = old.linkTablePaths_;
  if (size_ == old.size_) {
    everyLink_ = old.everyLink_;  // the same rows in another order
  } else if (!linkPaths_.empty()) {
    QUILLFEN_ASSERT(links != nullptr || old.linkTablePaths_ == 0);  // else nobody can count what the rest hold
    IndexLinks(links);
    // IndexLinks has just set this from `links`, or to 0 without it. The copied indexes still
    // number old's table, so old's count is put back.
    linkTablePaths_ = old.linkTablePaths_;
  }
  if (old.count_ == 0) return;
  // Everything was selected, guarded rows included, so the flag must be true here: otherwise
  // SetAll would drop the guarded ones.
  if (old.count_ == old.size_ && size_ == old.size_) {
    SetAll(true, true);
    return;
  }
  for (std::size_t i = 0; i < size_; ++i) {
    if (!old.Selected(from[i])) continue;
    bits_[i / kBlock] |= std::uint64_t{1} << (i % kBlock);
    blockSelected_[i / kBlock] += RowAmount::Of(rows[i]);
    bytes_ += RowAmount::Of(rows[i]);
    ++count_;
    folders_ += rows[i].folder;
  }
}

// Call it after any change to linkBits_ or linkPaths_. linkFirst_ becomes a running count: blocks
// with 3, 0 and 2 linked rows get 0, 3 and 3. With no linked row, linkFirst_ stays empty and
// everyLink_ null.
void RowSelection::IndexLinks(const LinkTable* links) {
  static const LinkTable kNoLinks;
  linkTablePaths_ = links == nullptr ? 0 : links->PathCount();
  linkFirst_.clear();
  everyLink_.reset();
  if (linkBits_.empty()) return;
  linkFirst_.resize(linkBits_.size());
  std::uint32_t before = 0;
  for (std::size_t block = 0; block < linkBits_.size(); ++block) {
    linkFirst_[block] = before;
    before += static_cast<std::uint32_t>(std::popcount(linkBits_[block]));
  }
  everyLink_ = std::make_shared<const LinkCounts>(CountLinks(links == nullptr ? kNoLinks : *links, linkPaths_));
}

std::uint32_t RowSelection::LinkPath(std::size_t i) const {
  if (linkBits_.empty() || i >= size_) return LinkTable::kNoPath;
  const std::size_t block = i / kBlock;
  const std::uint64_t bit = std::uint64_t{1} << (i % kBlock);
  if ((linkBits_[block] & bit) == 0) return LinkTable::kNoPath;
  // The row's place in linkPaths_ is the linked rows in earlier blocks plus those below it in its
  // own. For row 70 (block 1, bit 6), with linked bits 2 and 6 and linkFirst_[1] = 3, that is 3 +
  // 1 = entry 4.
  return linkPaths_[linkFirst_[block] + static_cast<std::size_t>(std::popcount(linkBits_[block] & (bit - 1)))];
}

std::size_t RowSelection::SelectedLinked() const {
  std::size_t linked = 0;
  for (std::size_t block = 0; block < linkBits_.size(); ++block)
    linked += static_cast<std::size_t>(std::popcount(linkBits_[block] & bits_[block]));
  return linked;
}

// `changed` must hold only bits that really turn, or a row would be reported without having
// changed. Rows without a path are reported too, as kNoPath.
void RowSelection::NoteTurns(std::size_t block, std::uint64_t changed, bool selected, LinkedTurns* turns) const {
  if (turns == nullptr || linkBits_.empty()) return;
  std::vector<std::uint32_t>& to = selected ? turns->entered : turns->left;
  for (std::uint64_t rest = changed & linkBits_[block]; rest != 0; rest &= rest - 1) {
    // Isolates the lowest set bit: from binary 10100 it takes 00100, and the loop step then leaves
    // 10000.
    const std::uint64_t bit = rest & (~rest + 1);
    to.push_back(linkPaths_[linkFirst_[block] + static_cast<std::size_t>(std::popcount(linkBits_[block] & (bit - 1)))]);
  }
}

std::uint64_t RowSelection::BlockMask(std::size_t block) const {
  const std::size_t rowsIn = std::min(kBlock, size_ - block * kBlock);
  // A full block is handled apart because shifting a 64-bit value by 64 is undefined. With 70
  // rows, block 1 holds 6 and gets binary 111111.
  return rowsIn == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << rowsIn) - 1;
}

void RowSelection::Apply(std::size_t block, std::uint64_t changed, RowAmount bytes, bool selected) {
  const auto count = static_cast<std::size_t>(std::popcount(changed));
  const auto folders = static_cast<std::size_t>(std::popcount(changed & folderBits_[block]));
  // XOR flips each bit in `changed`, and the counts below assume each flip goes in the direction
  // of `selected`. A bit already in the wanted state would be turned back and counted wrongly.
  bits_[block] ^= changed;
  if (selected) {
    blockSelected_[block] += bytes;
    bytes_ += bytes;
    count_ += count;
    folders_ += folders;
  } else {
    blockSelected_[block] -= bytes;
    bytes_ -= bytes;
    count_ -= count;
    folders_ -= folders;
  }
}

// Each block gets a mask of its rows in the range. For [60, 130) these are bits 60 to 63 of block
// 0, all of block 1, and bits 0 and 1 of block 2.
void RowSelection::SetRange(const std::vector<ResultRow>& rows, std::size_t first, std::size_t last, bool selected,
                            LinkedTurns* turns) {
  last = std::min(last, size_);
  // Also keeps last - 1 below from wrapping when the range or the list is empty.
  if (first >= last) return;
  const std::size_t firstBlock = first / kBlock;
  const std::size_t lastBlock = (last - 1) / kBlock;
  for (std::size_t block = firstBlock; block <= lastBlock; ++block) {
    std::uint64_t mask = BlockMask(block);
    const std::uint64_t whole = mask;
    if (block == firstBlock) mask &= ~std::uint64_t{0} << (first % kBlock);
    // When `last` is a multiple of 64 the block is wanted to its end; the mask would otherwise
    // come out as 0 and drop it.
    if (block == lastBlock && last % kBlock != 0) mask &= (std::uint64_t{1} << (last % kBlock)) - 1;
    // Applies only to selecting: a guarded row that is selected can still be cleared.
    if (selected) mask &= ~GuardBits(block);
    const std::uint64_t changed = mask & (selected ? ~bits_[block] : bits_[block]);
    if (changed == 0) continue;
    RowAmount bytes;
    // A block with guarded rows takes the row walk, because blockBytes_ includes their bytes.
    if (mask == whole && GuardBits(block) == 0) {
      // The range covers the block: its totals say the bytes without reading a row.
      bytes = selected ? blockBytes_[block] - blockSelected_[block] : blockSelected_[block];
    } else {
      // Visits only the rows that turn, lowest bit first.
      for (std::uint64_t rest = changed; rest != 0; rest &= rest - 1) {
        bytes += RowAmount::Of(rows[block * kBlock + static_cast<std::size_t>(std::countr_zero(rest))]);
      }
    }
    NoteTurns(block, changed, selected, turns);
    Apply(block, changed, bytes, selected);
  }
}

// Reports no linked turns, unlike SetRange. With guarded rows left out, each block is first filled
// whole and then has its guarded part taken away: 100 rows with 3 guarded end at a count of 97.
void RowSelection::SetAll(bool selected, bool guardedToo) {
  const bool leaveGuarded = selected && !guardedToo && totalGuarded_ > 0;
  for (std::size_t block = 0; block < bits_.size(); ++block) {
    bits_[block] = selected ? BlockMask(block) : 0;
    blockSelected_[block] = selected ? blockBytes_[block] : RowAmount{};
    if (leaveGuarded) {
      bits_[block] &= ~GuardBits(block);
      blockSelected_[block] -= BlockGuardedBytes(block);
    }
  }
  count_ = selected ? size_ : 0;
  bytes_ = selected ? total_ : RowAmount{};
  folders_ = selected ? totalFolders_ : 0;
  if (leaveGuarded) {
    count_ -= totalGuarded_;
    bytes_ -= guardedBytes_;
    // No total of guarded folder rows is kept, so they are counted from the words.
    for (std::size_t block = 0; block < guardBits_.size(); ++block)
      folders_ -= static_cast<std::size_t>(std::popcount(guardBits_[block] & folderBits_[block]));
  }
}

void RowSelection::AppendSelected(const std::vector<ResultRow>& rows, const LinkTable* links) {
  std::size_t linkedAdded = 0;
  for (std::size_t i = size_; i < rows.size(); ++i) {
    // A new block starts only at a multiple of 64; until then, appended rows fill the free bits of
    // the last block.
    if (i % kBlock == 0) {
      bits_.push_back(0);
      blockBytes_.push_back({});
      blockSelected_.push_back({});
      folderBits_.push_back(0);
      if (!guardBits_.empty()) {
        guardBits_.push_back(0);
        guardBytes_.push_back({});
      }
      if (!linkBits_.empty()) {
        linkBits_.push_back(0);
        // Entries so far equal the linked rows before this block, which is what linkFirst_ holds.
        linkFirst_.push_back(static_cast<std::uint32_t>(linkPaths_.size()));
      }
    }
    const std::size_t block = i / kBlock;
    bits_[block] |= std::uint64_t{1} << (i % kBlock);
    folderBits_[block] |= std::uint64_t{rows[i].folder} << (i % kBlock);
    totalFolders_ += rows[i].folder;
    folders_ += rows[i].folder;
    if (rows[i].linked) {
      if (linkBits_.empty()) {
        // bits_ already includes the current block, so the new words cover it. Zeros are right for
        // linkFirst_, as no linked row came earlier.
        linkBits_.assign(bits_.size(), 0);
        linkFirst_.assign(bits_.size(), 0);
      }
      linkBits_[block] |= std::uint64_t{1} << (i % kBlock);
      linkPaths_.push_back(LinkTable::kNoPath);
      ++linkedAdded;
    }
    blockBytes_[block] += RowAmount::Of(rows[i]);
    blockSelected_[block] += RowAmount::Of(rows[i]);
    total_ += RowAmount::Of(rows[i]);
    bytes_ += RowAmount::Of(rows[i]);
    ++count_;
  }
  // Must precede the NextLinked loop, which stops at size_ and would miss the appended rows.
  size_ = std::max(size_, rows.size());
  if (links != nullptr) {
    // The extended table numbers its paths afresh.
    std::size_t next = 0;
    for (std::optional<std::size_t> row = NextLinked(0); row; row = NextLinked(*row + 1))
      linkPaths_[next++] = links->PathIndex(rows[*row].path);
    IndexLinks(links);
  } else if (linkedAdded > 0) {
    // Rows without entries: they count as linked rows and hold nothing more.
    LinkCounts every = everyLink_ ? *everyLink_ : LinkCounts{};
    // The counts may be shared with copies of this selection, so a changed copy replaces them and
    // the other holders keep theirs.
    every.linkedRows += linkedAdded;
    everyLink_ = std::make_shared<const LinkCounts>(std::move(every));
  }
}

std::optional<std::size_t> RowSelection::FirstSelected(std::size_t from) const {
  if (from >= size_) return std::nullopt;
  std::size_t block = from / kBlock;
  // Drops the bits below `from`: for row 70, bits 0 to 5 of block 1. Later blocks are taken whole.
  std::uint64_t bits = bits_[block] & (~std::uint64_t{0} << (from % kBlock));
  while (bits == 0) {
    if (++block == bits_.size()) return std::nullopt;
    bits = bits_[block];
  }
  return block * kBlock + static_cast<std::size_t>(std::countr_zero(bits));
}

std::optional<std::size_t> RowSelection::NextFolder(std::size_t from, bool selectedOnly) const {
  if (from >= size_) return std::nullopt;
  const auto folders = [&](std::size_t block) { return folderBits_[block] & (selectedOnly ? bits_[block] : ~0ULL); };
  std::size_t block = from / kBlock;
  std::uint64_t bits = folders(block) & (~std::uint64_t{0} << (from % kBlock));
  while (bits == 0) {
    if (++block == folderBits_.size()) return std::nullopt;
    bits = folders(block);
  }
  return block * kBlock + static_cast<std::size_t>(std::countr_zero(bits));
}

std::optional<std::size_t> RowSelection::NextGuarded(std::size_t from, bool selectedOnly) const {
  if (from >= size_ || guardBits_.empty()) return std::nullopt;
  const auto guarded = [&](std::size_t block) { return guardBits_[block] & (selectedOnly ? bits_[block] : ~0ULL); };
  std::size_t block = from / kBlock;
  std::uint64_t bits = guarded(block) & (~std::uint64_t{0} << (from % kBlock));
  while (bits == 0) {
    if (++block == guardBits_.size()) return std::nullopt;
    bits = guarded(block);
  }
  return block * kBlock + static_cast<std::size_t>(std::countr_zero(bits));
}

std::optional<std::size_t> RowSelection::NextLinked(std::size_t from, bool selectedOnly) const {
  if (from >= size_ || linkBits_.empty()) return std::nullopt;
  const auto linked = [&](std::size_t block) { return linkBits_[block] & (selectedOnly ? bits_[block] : ~0ULL); };
  std::size_t block = from / kBlock;
  std::uint64_t bits = linked(block) & (~std::uint64_t{0} << (from % kBlock));
  while (bits == 0) {
    if (++block == linkBits_.size()) return std::nullopt;
    bits = linked(block);
  }
  return block * kBlock + static_cast<std::size_t>(std::countr_zero(bits));
}

std::optional<std::size_t> RowSelection::NextUnselectedLinked(std::size_t from) const {
  if (from >= size_ || linkBits_.empty()) return std::nullopt;
  std::size_t block = from / kBlock;
  // Inverting bits_ sets the unused bits of the last block, but linkBits_ is zero there, so no row
  // past the end is found.
  std::uint64_t bits = linkBits_[block] & ~bits_[block] & (~std::uint64_t{0} << (from % kBlock));
  while (bits == 0) {
    if (++block == linkBits_.size()) return std::nullopt;
    bits = linkBits_[block] & ~bits_[block];
  }
  return block * kBlock + static_cast<std::size_t>(std::countr_zero(bits));
}

// Looks for the first clear bit. With 70 rows all selected, that is bit 6 of block 1, giving 64 +
// 6 = 70, the size. If `from` itself is not selected, it is returned.
std::size_t RowSelection::RunEnd(std::size_t from) const {
  if (from >= size_) return size_;
  std::size_t block = from / kBlock;
  std::uint64_t unselected = ~bits_[block] & (~std::uint64_t{0} << (from % kBlock));
  while (unselected == 0) {
    if (++block == bits_.size()) return size_;
    unselected = ~bits_[block];
  }
  return std::min(size_, block * kBlock + static_cast<std::size_t>(std::countr_zero(unselected)));
}

// Call it before changing the rows of the range, since blocks not yet held are copied in their
// present state.
void RowSelection::Save(std::size_t first, std::size_t last, Saved& saved) const {
  if (saved.rows != size_) saved = Saved{.rows = size_, .firstBlock = 0, .bits = {}, .selectedBytes = {}};
  last = std::min(last, size_);
  if (first >= last) return;
  const std::size_t firstBlock = first / kBlock;
  const std::size_t endBlock = (last - 1) / kBlock + 1;
  const auto at = [](std::size_t block) { return static_cast<std::ptrdiff_t>(block); };
  if (saved.empty()) {
    saved.firstBlock = firstBlock;
    saved.bits.assign(bits_.begin() + at(firstBlock), bits_.begin() + at(endBlock));
    saved.selectedBytes.assign(blockSelected_.begin() + at(firstBlock), blockSelected_.begin() + at(endBlock));
    return;
  }
  // Blocks between the span and the range are saved too: the span stays one
  // piece, and they are as they were, since nothing has changed them.
  if (firstBlock < saved.firstBlock) {
    // Suppose blocks 4 and 5 are held and the range covers 1 to 7: this puts 1 to 3 in front, and
    // the step below adds 6 and 7. saved.firstBlock is changed only after both inserts, which
    // still need its old value.
    saved.bits.insert(saved.bits.begin(), bits_.begin() + at(firstBlock), bits_.begin() + at(saved.firstBlock));
    saved.selectedBytes.insert(saved.selectedBytes.begin(), blockSelected_.begin() + at(firstBlock),
                               blockSelected_.begin() + at(saved.firstBlock));
    saved.firstBlock = firstBlock;
  }
  const std::size_t savedEnd = saved.firstBlock + saved.bits.size();
  if (endBlock > savedEnd) {
    saved.bits.insert(saved.bits.end(), bits_.begin() + at(savedEnd), bits_.begin() + at(endBlock));
    saved.selectedBytes.insert(saved.selectedBytes.end(), blockSelected_.begin() + at(savedEnd),
                               blockSelected_.begin() + at(endBlock));
  }
}

// `saved` is left untouched. Within each block the current words are read for the turns and totals
// before being overwritten, so the two assignments must stay last.
void RowSelection::Restore(const Saved& saved, LinkedTurns* turns) {
  if (saved.rows != size_ || saved.firstBlock + saved.bits.size() > bits_.size()) return;
  for (std::size_t i = 0; i < saved.bits.size(); ++i) {
    const std::size_t block = saved.firstBlock + i;
    const std::uint64_t changed = saved.bits[i] ^ bits_[block];
    // A turned bit that is set in the saved word becomes selected again; one set in the present
    // word becomes unselected.
    NoteTurns(block, changed & saved.bits[i], true, turns);
    NoteTurns(block, changed & bits_[block], false, turns);
    count_ = count_ + static_cast<std::size_t>(std::popcount(saved.bits[i])) -
             static_cast<std::size_t>(std::popcount(bits_[block]));
    folders_ = folders_ + static_cast<std::size_t>(std::popcount(saved.bits[i] & folderBits_[block])) -
               static_cast<std::size_t>(std::popcount(bits_[block] & folderBits_[block]));
    bytes_ = bytes_ + saved.selectedBytes[i] - blockSelected_[block];
    bits_[block] = saved.bits[i];
    blockSelected_[block] = saved.selectedBytes[i];
  }
}

// Counts reserved capacity rather than used length. The shared link counts are included in full,
// so adding up several copies counts them more than once.
std::size_t RowSelection::HeldBytes() const {
  const std::size_t every =
      everyLink_ ? everyLink_->inside.capacity() * sizeof(std::uint64_t) + everyLink_->rows.capacity() * 4 : 0;
  return (bits_.capacity() + folderBits_.capacity() + guardBits_.capacity() + linkBits_.capacity()) *
             sizeof(std::uint64_t) +
         (blockBytes_.capacity() + blockSelected_.capacity() + guardBytes_.capacity()) * sizeof(RowAmount) +
         (linkFirst_.capacity() + linkPaths_.capacity()) * sizeof(std::uint32_t) + every;
}

}  // namespace quillfen
