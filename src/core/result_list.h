#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_row.h"
#include "core/row_order.h"

namespace quillfen {

// Told about changes to the list's rows so that a view can follow them.
// Inside a bulk update only Clear() is reported; the outermost EndUpdate()
// reports one reset. Selection flags are never reported.
class ResultListObserver {
 public:
  virtual void ListAboutToReset() = 0;
  virtual void ListReset() = 0;
  virtual void RowAboutToBeAppended(std::size_t row) = 0;
  virtual void RowAppended(std::size_t row) = 0;
  virtual void RowAboutToBeRemoved(std::size_t row) = 0;
  virtual void RowRemoved(std::size_t row) = 0;

 protected:
  ~ResultListObserver() = default;
};

// The found files in display order, each with a selected flag, the sort
// column and the direction toggle of header clicks. Size texts are derived
// from the byte counts.
class ResultList {
 public:
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  void SetObserver(ResultListObserver* observer) { observer_ = observer; }

  void Append(std::string_view path, std::uint64_t bytes, FileIdentity identity = {});
  void Clear();
  // Takes over a search's rows, in their order, with nothing selected.
  void Adopt(ResultRows&& rows);
  // Appends rows at the end in one step (one reset), each selected; they are
  // not sorted: the caller puts the list back in its order.
  struct AddedRow {
    std::string_view path;
    std::uint64_t bytes;
    FileIdentity identity;
  };
  void AppendSelected(const std::vector<AddedRow>& rows);

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const ResultRow& Row(std::size_t i) const { return rows_[i]; }
  std::string_view Path(std::size_t i) const { return rows_[i].Path(); }
  std::uint64_t Bytes(std::size_t i) const { return rows_[i].bytes; }
  FileIdentity Identity(std::size_t i) const { return rows_[i].identity; }
  std::string SizeText(std::size_t i) const;
  std::uint64_t TotalBytes() const { return totalBytes_; }

  // The rows and whether they carry path ranks: what a sort off the window
  // thread reads while the list stays as it is.
  const std::vector<ResultRow>& Rows() const { return rows_; }
  bool Ranked() const { return ranked_; }

  bool Selected(std::size_t i) const { return selected_[i] != 0; }
  void SetSelected(std::size_t i, bool selected) { selected_[i] = selected ? 1 : 0; }
  void SetSelectedRange(std::size_t first, std::size_t last, bool selected);  // [first, last)
  void SelectAll();
  void SelectNone();
  std::size_t SelectedCount() const;
  std::uint64_t SelectedBytes() const;
  // The first selected row at or after `from`, in display order.
  std::optional<std::size_t> FirstSelected(std::size_t from = 0) const;

  void RemoveAt(std::size_t i);
  // Removes every selected row above `end` in one pass, keeping the order of
  // the rest: what removing them one at a time from the top would give.
  void RemoveSelectedBefore(std::size_t end);
  // Removes the rows at `rows` (ascending indices) in one pass, keeping the order of the rest.
  void RemoveRows(const std::vector<std::size_t>& rows);

  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int column) { sortColumn_ = column; }
  std::int32_t SortDirection() const { return sortDirection_; }
  void SetSortDirection(std::int32_t direction) { sortDirection_ = direction; }
  // Whether the rows are in descending order of SortColumn(), or on their way
  // there: a header click says so at once, before its sort has run. After a
  // search, a removal pass or a bulk update the order is ascending.
  bool SortedDescending() const { return descending_; }

  // A header click without its sort: flips the direction, takes the column,
  // and gives the order argument the sort must use.
  std::int32_t ClickColumn(int column);
  // A header click: ClickColumn, then the sort.
  void ColumnClick(int column);
  // Sorts by SortColumn(); an order argument of 1 sorts descending, any other ascending.
  void Sort(int order);
  // Puts a copy made by SortCopy from Rows() in place; selection flags follow their rows.
  void TakeOrder(SortedCopy&& sorted);

  // Bulk update: appends and removals are not reported and nothing sorts
  // until the outermost EndUpdate(), which sorts ascending once.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();
  bool InUpdate() const { return updateDepth_ > 0; }

  // Bytes of memory the rows hold (paths, row records and flags).
  std::size_t HeldBytes() const;

 private:
  void NotifyReset(bool about, bool evenInUpdate = false);
  // Removes in one pass every row for whose index `drop` says so, in index order.
  template <typename Drop>
  void RemoveWhere(Drop drop);

  PathStore paths_;
  std::vector<ResultRow> rows_;
  std::vector<std::uint8_t> selected_;  // apart from the rows: a sort may read those meanwhile
  std::uint64_t totalBytes_ = 0;
  bool ranked_ = false;
  ResultListObserver* observer_ = nullptr;
  int sortColumn_ = kNameColumn;
  std::int32_t sortDirection_ = 0;
  bool descending_ = false;
  int updateDepth_ = 0;
  int resetDepth_ = 0;
};

}  // namespace quillfen
