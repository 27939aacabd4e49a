#include "core/result_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/size_text.h"

namespace quillfen {

void ResultList::AppendSelected(const std::vector<AddedRow>& rows) {
  if (rows.empty()) return;
  for (const AddedRow& row : rows) {
    if (row.path.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::length_error("path too long for the result list");
    }
  }
  rows_.reserve(rows_.size() + rows.size());
  for (const AddedRow& row : rows) {
    const std::string_view stored = paths_.Add(row.path);
    rows_.push_back(
        ResultRow{stored.data(), row.bytes, row.identity, static_cast<std::uint32_t>(row.path.size()), 0});
    selected_.push_back(1);
    totalBytes_ += row.bytes;
  }
  ranked_ = false;
}

void ResultList::Clear() {
  rows_ = {};
  selected_ = {};
  paths_.Clear();
  totalBytes_ = 0;
  ranked_ = false;
}

void ResultList::Adopt(ResultRows&& rows) {
  paths_ = std::move(rows.paths);
  rows_ = std::move(rows.rows);
  ranked_ = rows.ranked;
  descending_ = false;  // a search hands its rows over in ascending order
  selected_.assign(rows_.size(), 0);
  totalBytes_ = 0;
  for (const ResultRow& row : rows_) totalBytes_ += row.bytes;
}

std::string ResultList::SizeText(std::size_t i) const { return FormatSize(rows_[i].bytes).size; }

void ResultList::SetSelectedRange(std::size_t first, std::size_t last, bool selected) {
  last = std::min(last, selected_.size());
  if (first < last) std::fill(selected_.begin() + first, selected_.begin() + last, selected ? 1 : 0);
}

void ResultList::SelectAll() { SetSelectedRange(0, rows_.size(), true); }

void ResultList::SelectNone() { SetSelectedRange(0, rows_.size(), false); }

std::size_t ResultList::SelectedCount() const {
  return static_cast<std::size_t>(std::count(selected_.begin(), selected_.end(), 1));
}

std::uint64_t ResultList::SelectedBytes() const {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (selected_[i]) bytes += rows_[i].bytes;
  }
  return bytes;
}

std::optional<std::size_t> ResultList::FirstSelected(std::size_t from) const {
  for (std::size_t i = from; i < selected_.size(); ++i) {
    if (selected_[i]) return i;
  }
  return std::nullopt;
}

void ResultList::RemoveRows(const std::vector<std::size_t>& rows) {
  if (rows.empty()) return;
  std::size_t next = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (next < rows.size() && rows[next] == i) {
      ++next;
      totalBytes_ -= rows_[i].bytes;
      continue;
    }
    rows_[kept] = rows_[i];
    selected_[kept] = selected_[i];
    ++kept;
  }
  rows_.resize(kept);
  selected_.resize(kept);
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
  // Flags travel with their rows through a copy; in place when nothing is selected.
  if (SelectedCount() == 0) {
    SortRows(rows_, sortColumn_, descending, ranked_);
  } else {
    TakeOrder(SortCopy(rows_, sortColumn_, descending, ranked_));
  }
}

void ResultList::TakeOrder(SortedCopy&& sorted) {
  if (sorted.rows.size() != rows_.size()) return;
  std::vector<std::uint8_t> selected(selected_.size());
  for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = selected_[sorted.from[i]];
  rows_ = std::move(sorted.rows);
  selected_ = std::move(selected);
  ranked_ = sorted.ranked;
  descending_ = sorted.descending;
}

std::size_t ResultList::HeldBytes() const {
  return paths_.HeldBytes() + rows_.capacity() * sizeof(ResultRow) + selected_.capacity();
}

}  // namespace quillfen
