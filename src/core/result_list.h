#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/link_tally.h"
#include "core/result_row.h"
#include "core/row_order.h"
#include "core/row_selection.h"
#include "core/sort_column.h"
#include "core/unremovable.h"

namespace quillfen {

// The found files in display order, each with a selected flag, the sort
// column and the direction toggle of header clicks. Size texts are derived
// from the byte counts. The list tells nobody of its changes: its owner
// changes it in whole steps and tells the view once per step. Its owner is
// the thread that made it (the window's): only that thread changes it, the
// selection included; other threads read it while it does not change.
class ResultList {
 public:
  ResultList() = default;
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  // What a change of the list let go of: the storage it replaced, for the
  // caller to free where the time that takes (a page given back for every
  // few thousand rows) stalls nobody. Dropped at once, it is freed at once.
  struct Discarded {
    std::vector<ResultRow> rows;
    RowSelection selection;
    PathStore paths;
  };

  Discarded Clear();
  // Takes over a search's rows, in their order, with nothing selected.
  Discarded Adopt(ResultRows&& rows);
  // The same with the empty selection made for them beforehand (off the
  // window thread, as its block totals walk every row), with the rows'
  // LinkTable: constant time. One made without that table is made again here.
  Discarded Adopt(ResultRows&& rows, RowSelection&& none);

  // Appends rows at the end in one step, each selected; they are not sorted:
  // the caller puts the list back in its order.
  struct AddedRow {
    std::string_view path;
    RowFacts facts;
    // For a folder row (its path ends in '/'): what it holds; null for a file.
    const FolderContents* folder = nullptr;
    // The files with several links it holds (RecordRow keeps them): rows of
    // one file share its entry with the list's rows, per file system.
    std::span<const LinkedFile> links = {};
  };
  Discarded AppendSelected(const std::vector<AddedRow>& rows);
  // The same in two halves. PrepareAppend makes the longer list from Rows()
  // and the folder rows' contents, `rows` and `selection` (the list's
  // selection as it stands, copied by the caller) while the list's rows (and
  // so its folder table) do not change: off the window thread, as it
  // copies every row and path. TakeAppended puts it in place in constant
  // time and returns false, changing nothing, for one made from another
  // number of rows.
  struct Appended {
    std::vector<ResultRow> rows;  // the list's rows, then the added ones
    PathStore paths;              // the added rows' paths
    RowSelection selection;       // `selection` with the added rows selected
    FolderTable folders;          // the list's folder rows' contents, then the added ones', sealed
    LinkTable links;              // the list's LinkTable extended by the added rows' files, sealed
    LinkTally linkTally;          // what the selected rows hold of those files
    std::size_t from = 0;         // the number of rows it was made from
  };
  Appended PrepareAppend(const std::vector<AddedRow>& rows, RowSelection selection) const;
  bool TakeAppended(Appended&& appended, Discarded& discarded);
  // Makes `tally` count the selected rows of `selection`, whose linked rows
  // have their path indices in `table`: a step per selected linked row, or
  // with most rows selected per unselected one, none when every row is. (What an Appended's tally is made again with
  // when its selection changed as a whole after it was made.)
  static void CountSelectedLinks(const RowSelection& selection, const LinkTable& table, LinkTally& tally);

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  std::string_view Path(std::size_t i) const { return rows_[i].Path(); }
  // What the search learnt of the row, whole: what a removal item and a
  // trash pass's row are made from.
  RowFacts Facts(std::size_t i) const { return rows_[i].Facts(); }
  std::uint64_t Bytes(std::size_t i) const { return rows_[i].bytes; }
  std::uint64_t Disk(std::size_t i) const { return rows_[i].Disk(); }
  // What of that its files with a single link take: what removing it frees
  // whatever other rows go with it.
  std::uint64_t UnlinkedDisk(std::size_t i) const;
  FileIdentity Identity(std::size_t i) const { return rows_[i].Identity(); }
  // What the row holds when it is a folder (its path ends in '/'); null for a file.
  const FolderContents* Folder(std::size_t i) const { return rows_[i].folder ? folders_.Find(rows_[i].path) : nullptr; }
  // The files with several links row i holds, and how many of their links.
  std::vector<LinkedFile> LinkedFiles(std::size_t i) const {
    return rows_[i].linked ? links_.FilesOf(rows_[i].path) : std::vector<LinkedFile>{};
  }
  std::string SizeText(std::size_t i) const;
  std::uint64_t TotalBytes() const { return selection_.TotalBytes(); }

  // The rows and whether they carry path ranks: what a sort off the window
  // thread reads while the list stays as it is.
  const std::vector<ResultRow>& Rows() const { return rows_; }
  bool Ranked() const { return ranked_; }

  // The selection lives apart from the rows, so that it may change while a
  // sort reads the rows on another thread. Its count and bytes are kept as
  // it changes; a range costs the blocks it covers, not the rows.
  bool Selected(std::size_t i) const { return selection_.Selected(i); }
  const RowSelection& Selection() const { return selection_; }
  void SetSelectedRange(std::size_t first, std::size_t last, bool selected);  // [first, last)
  // Every row but those known to be unremovable (a step per block, and one
  // per folder row).
  void SelectAll();
  // The same rule on `selection`, made for `rows`: the list's rows, maybe in
  // another order, and maybe rows after them, which are left as they are
  // from `limit` on. What a select all made while a job prepared the
  // selection comes to.
  void SelectAllIn(RowSelection& selection, const std::vector<ResultRow>& rows, std::size_t limit) const;
  // Every row, those known to be unremovable and the guarded ones too: a
  // pass then skips them, saying so. No other way selects a guarded row.
  void SelectEvery();
  // Why row i is known not to be removable, or Unremovable::No.
  Unremovable UnremovableRow(std::size_t i) const { return UnremovableReason(Folder(i), GuardOf(i)); }
  // Why row i is guarded, or Guard::None.
  Guard GuardOf(std::size_t i) const { return rows_[i].guarded ? guards_.Find(rows_[i].path) : Guard::None; }
  // The guarded rows, and their bytes: the totals count them apart.
  std::size_t GuardedCount() const { return selection_.TotalGuarded(); }
  std::uint64_t GuardedBytes() const { return selection_.GuardedBytes(); }
  void SelectNone();
  // Puts back rows saved from Selection() by RowSelection::Save.
  void RestoreSelection(const RowSelection::Saved& saved);
  std::size_t SelectedCount() const { return selection_.Count(); }
  // Folder rows, in the list and among the selected rows.
  std::size_t FolderCount() const { return selection_.TotalFolders(); }
  std::size_t SelectedFolders() const { return selection_.Folders(); }
  std::uint64_t SelectedBytes() const { return selection_.Bytes(); }
  // What the rows, and the selected rows, come to as CountOf counts them,
  // with their disk usage and what removing them frees: constant time
  // without folder rows, else a step per block and one per folder row
  // counted; what the rows' files with several links free is kept as the
  // selection changes. `removable` leaves out rows known unremovable (and
  // guarded ones, a step per guarded row selected).
  RowCount Count() const { return CountRows(false, false); }
  RowCount SelectedRowCount(bool removable = false) const { return CountRows(true, removable); }
  // Whether some file may have several rows here (its search listed it under
  // two masks): false promises each row is a file of its own.
  bool MayRepeat() const { return mayRepeat_; }
  // The first selected row at or after `from`, in display order.
  std::optional<std::size_t> FirstSelected(std::size_t from = 0) const { return selection_.FirstSelected(from); }

  // The rows left once those at `rows` (ascending indices) are gone, in
  // their order and with their selection: made from Rows() and Selection()
  // while neither changes (off the window thread), then put in place by
  // TakeKept in constant time. A set made for another number of rows is
  // stale and ignored.
  // `shrunk` names folder rows that stay with less in them (a pass cut
  // short inside): they take the contents given, and its bytes as their size.
  struct ShrunkFolder {
    std::size_t row = 0;
    FolderContents contents;
  };
  struct KeptRows {
    std::vector<ResultRow> rows;
    RowSelection selection;
    std::size_t from = 0;     // the number of rows it was made from
    std::size_t removed = 0;  // none, and nothing shrunk: nothing to take
    std::vector<std::pair<const char*, FolderContents>> shrunk;
    LinkTally linkTally;  // what the selected rows kept hold of files with several links
  };
  KeptRows PrepareKept(const std::vector<std::size_t>& rows, const std::vector<ShrunkFolder>& shrunk = {}) const;
  Discarded TakeKept(KeptRows&& kept);
  // Both at once.
  Discarded RemoveRows(const std::vector<std::size_t>& rows) { return TakeKept(PrepareKept(rows)); }

  // (The type is named in full: inside the class SortColumn names the getter.)
  quillfen::SortColumn SortColumn() const { return sortColumn_; }
  void SetSortColumn(quillfen::SortColumn column) { sortColumn_ = column; }
  // The header clicks' toggle: negated by each click, so that it alternates
  // between -1 and 1 once a search has set it to 1, and stays 0 before.
  std::int32_t SortDirection() const { return sortDirection_; }
  void SetSortDirection(std::int32_t direction) { sortDirection_ = direction; }
  // Whether the rows are in descending order of SortColumn(), or on their way
  // there: a header click says so at once, before its sort has run. After a
  // search or a removal pass the order is ascending.
  bool SortedDescending() const { return descending_; }

  // A header click without its sort: flips the direction, takes the column,
  // and says whether the sort it asks for is descending (the toggle reads 1).
  bool ClickColumn(quillfen::SortColumn column);
  // Sorts by SortColumn().
  void Sort(bool descending);
  // Puts a copy made by SortCopy from Rows() in place; the selection follows
  // its rows, carried here through every row. A copy of another number of
  // rows is stale and ignored.
  Discarded TakeOrder(SortedCopy&& sorted);
  // The same with the selection already carried into the copy's order (off
  // the window thread): constant time.
  Discarded TakeOrder(SortedCopy&& sorted, RowSelection&& carried);

  // Bytes of memory the rows hold (paths, row records and the selection).
  std::size_t HeldBytes() const;

 private:
  RowCount CountRows(bool selectedOnly, bool removable) const;
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
  // Changes linkTally_ by the rows turns_ holds, and empties it.
  void TakeTurns();
  // Starts linkTally_ afresh from the selected rows: a step per selected
  // linked row. For a selection put in place that selects other rows than
  // the tally counts (seen by their number); never on an ordinary change.
  void RecountLinks();

  PathStore paths_;
  std::vector<ResultRow> rows_;
  // Apart from the rows: a sort may read those meanwhile. Changed only on
  // the owner's thread (asserted), with linkTally_ in the same step.
  RowSelection selection_;
  // What the selected rows hold of files with several links, kept as rows
  // enter and leave the selection: the owner's thread's alone, as the
  // selection is (asserted where it changes). Counts the rows selection_
  // selects, always.
  LinkTally linkTally_;
  RowSelection::LinkedTurns turns_;  // the last change's linked rows: scratch of the owner's thread
  std::thread::id owner_ = std::this_thread::get_id();
  FolderTable folders_;     // keyed by path pointers into paths_, so it goes with them
  GuardTable guards_;       // the same, for the guarded rows
  LinkTable links_;         // the same, for the rows holding files with several links
  bool ranked_ = false;
  bool mayRepeat_ = false;  // set by the search adopted, kept until the next (rows only go meanwhile)
  quillfen::SortColumn sortColumn_ = quillfen::SortColumn::kName;
  std::int32_t sortDirection_ = 0;
  bool descending_ = false;
};

}  // namespace quillfen
