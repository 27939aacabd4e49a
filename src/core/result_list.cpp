#include "core/result_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/size_text.h"

namespace quillfen {

void ResultList::AppendSelected(const std::vector<AddedRow>& rows) { AppendSelected(rows, {}); }

std::vector<ResultRow> ResultList::PrepareRoom(std::size_t extra) const {
  std::vector<ResultRow> room;
  room.reserve(rows_.size() + extra);
  room.assign(rows_.begin(), rows_.end());
  return room;
}

void ResultList::AppendSelected(const std::vector<AddedRow>& rows, std::vector<ResultRow>&& room) {
  if (rows.empty()) return;
  for (const AddedRow& row : rows) {
    if (row.path.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("path too long for the result list");
    }
  }
  if (room.size() == rows_.size() && room.capacity() >= rows_.size() + rows.size()) {
    rows_.swap(room);
  } else {
    rows_.reserve(rows_.size() + rows.size());
  }
  for (const AddedRow& row : rows) {
    const std::string_view stored = paths_.Add(row.path);
    rows_.push_back(
        ResultRow{stored.data(), row.bytes, row.identity, static_cast<std::uint32_t>(row.path.size()), 0});
  }
  selection_.AppendSelected(rows_);
  ranked_ = false;
}

void ResultList::Clear() {
  rows_ = {};
  selection_ = {};
  paths_.Clear();
  ranked_ = false;
}

void ResultList::Adopt(ResultRows&& rows) {
  RowSelection none(rows.rows);
  Adopt(std::move(rows), std::move(none));
}

void ResultList::Adopt(ResultRows&& rows, RowSelection&& none) {
  paths_ = std::move(rows.paths);
  rows_ = std::move(rows.rows);
  ranked_ = rows.ranked;
  descending_ = false;  // a search hands its rows over in ascending order
  selection_ = std::move(none);
}

std::string ResultList::SizeText(std::size_t i) const { return FormatSize(rows_[i].bytes).size; }

void ResultList::SetSelectedRange(std::size_t first, std::size_t last, bool selected) {
  selection_.SetRange(rows_, first, last, selected);
}

ResultList::KeptRows ResultList::PrepareKept(const std::vector<std::size_t>& rows) const {
  KeptRows kept;
  kept.from = rows_.size();
  if (rows.empty()) return kept;
  std::vector<std::uint32_t> from;
  from.reserve(rows_.size());
  kept.rows.reserve(rows_.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (next < rows.size() && rows[next] == i) {
      ++next;
      ++kept.removed;
      continue;
    }
    kept.rows.push_back(rows_[i]);
    from.push_back(static_cast<std::uint32_t>(i));
  }
  kept.selection = RowSelection(kept.rows, selection_, from);
  return kept;
}

void ResultList::TakeKept(KeptRows&& kept) {
  if (kept.from != rows_.size() || kept.removed == 0) return;
  rows_ = std::move(kept.rows);
  selection_ = std::move(kept.selection);
  if (rows_.empty()) paths_.Clear();
}

bool ResultList::ClickColumn(int column) {
  // Negated through unsigned arithmetic so that no value can overflow.
  sortDirection_ = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(sortDirection_));
  sortColumn_ = column;
  descending_ = sortDirection_ == 1;
  return descending_;
}

void ResultList::Sort(bool descending) {
  descending_ = descending;
  // The selection travels with its rows through a copy; in place when nothing is selected.
  if (SelectedCount() == 0) {
    SortRows(rows_, sortColumn_, descending, ranked_);
    selection_ = RowSelection(rows_);
  } else {
    TakeOrder(SortCopy(rows_, sortColumn_, descending, ranked_));
  }
}

void ResultList::TakeOrder(SortedCopy&& sorted) {
  if (sorted.rows.size() != rows_.size()) return;
  RowSelection carried(sorted.rows, selection_, sorted.from);
  TakeOrder(std::move(sorted), std::move(carried));
}

void ResultList::TakeOrder(SortedCopy&& sorted, RowSelection&& carried) {
  if (sorted.rows.size() != rows_.size() || carried.size() != rows_.size()) return;
  rows_ = std::move(sorted.rows);
  selection_ = std::move(carried);
  ranked_ = sorted.ranked;
  descending_ = sorted.descending;
}

std::size_t ResultList::HeldBytes() const {
  return paths_.HeldBytes() + rows_.capacity() * sizeof(ResultRow) + selection_.HeldBytes();
}

}  // namespace quillfen
