#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillfen {

// Sort columns, kept in the list's Tag().
inline constexpr int kNameColumn = 0;
inline constexpr int kSizeColumn = 1;

// Paths compared byte by byte with only ASCII a-z folded to A-Z; other bytes
// by unsigned value; a prefix comes first. Negative, zero or positive.
int ComparePaths(std::string_view a, std::string_view b);

// Byte counts compared through their sort keys: -1, 0 or +1.
int CompareSizes(std::uint64_t a, std::uint64_t b);

// The comparer of two rows: by path when tag is 0, by size otherwise;
// data of exactly 1 reverses the result.
int CompareRows(std::string_view pathA, std::uint64_t bytesA, std::string_view pathB,
                std::uint64_t bytesB, int tag, int data);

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

// One row: where its path lies in the list's byte arena, its byte count,
// whether it is selected, and its place in path order once that is known.
// Kept small: a million rows are sorted by moving these.
struct ResultListRow {
  std::uint64_t offset : 63;
  std::uint64_t selected : 1;
  std::uint64_t bytes;
  std::uint32_t length;
  std::uint32_t nameRank;  // valid while the list's ranksValid_ holds
};
static_assert(sizeof(ResultListRow) <= 24);

// The found files: raw path bytes and byte counts, in display order, each
// with a selected flag. Size texts are derived from the byte counts.
class ResultList {
 public:
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  void SetObserver(ResultListObserver* observer) { observer_ = observer; }

  void Append(std::string_view path, std::uint64_t bytes);
  void Clear();

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  std::string_view Path(std::size_t i) const;
  std::uint64_t Bytes(std::size_t i) const { return rows_[i].bytes; }
  std::string SizeText(std::size_t i) const;

  bool Selected(std::size_t i) const { return rows_[i].selected != 0; }
  void SetSelected(std::size_t i, bool selected) { rows_[i].selected = selected ? 1 : 0; }
  void SetSelectedRange(std::size_t first, std::size_t last, bool selected);  // [first, last)
  void SelectAll();
  void SelectNone();
  std::size_t SelectedCount() const;
  // The first selected row at or after `from`, in display order.
  std::optional<std::size_t> FirstSelected(std::size_t from = 0) const;

  void RemoveAt(std::size_t i);
  // Removes every selected row above `end` in one pass, keeping the order of
  // the rest: what removing them one at a time from the top would give.
  void RemoveSelectedBefore(std::size_t end);

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  std::int32_t SortDirection() const { return sortDirection_; }
  void SetSortDirection(std::int32_t direction) { sortDirection_ = direction; }

  // A header click: flips the direction, takes the column, sorts.
  void ColumnClick(int column);
  // Sorts by Tag(); data 1 sorts descending, anything else ascending.
  void Sort(int data);

  // Bulk update: appends and removals are not reported and nothing sorts
  // until the outermost EndUpdate(), which sorts ascending once.
  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate();
  bool InUpdate() const { return updateDepth_ > 0; }

  // Bytes of memory the rows hold (path arena plus row records).
  std::size_t HeldBytes() const;

 private:
  using Row = ResultListRow;

  friend int ListView1Compare(const ResultList&, std::size_t, std::size_t, int);

  std::string_view PathOf(const Row& row) const { return {arena_.data() + row.offset, row.length}; }
  void SortRows(int data);
  void SortByName(bool descending);
  void NotifyReset(bool about, bool evenInUpdate = false);

  std::vector<char> arena_;
  std::vector<Row> rows_;
  ResultListObserver* observer_ = nullptr;
  int tag_ = kNameColumn;
  std::int32_t sortDirection_ = 0;
  int updateDepth_ = 0;
  // Once the rows have been sorted by path, each row keeps its place in that
  // order; later path sorts compare those numbers instead of the paths. Only
  // appending rows makes them stale: removing rows keeps their relative order.
  bool ranksValid_ = false;
};

// The comparer over two rows of the list, using its Tag().
int ListView1Compare(const ResultList& list, std::size_t i, std::size_t j, int data);

}  // namespace quillfen
