#include "core/result_list.h"

#include <algorithm>
#include <utility>

#include "core/debug_check.h"
#include "core/size_text.h"

namespace quillfen {

ResultList::Discarded ResultList::AppendSelected(const std::vector<AddedRow>& rows) {
  Discarded discarded;
  if (!rows.empty()) TakeAppended(PrepareAppend(rows, selection_), discarded);
  return discarded;
}

ResultList::Appended ResultList::PrepareAppend(const std::vector<AddedRow>& rows, RowSelection selection) const {
  Appended appended;
  appended.from = rows_.size();
  appended.rows.reserve(rows_.size() + rows.size());
  appended.rows.assign(rows_.begin(), rows_.end());
  appended.folders = folders_;
  std::vector<LinkTable::Entry> linked;
  for (const AddedRow& row : rows) {
    const ResultRow& added = appended.rows.emplace_back(StoreRow(
        appended.paths, {.facts = row.facts, .folder = row.folder != nullptr, .linked = !row.links.empty()}, row.path));
    if (row.folder != nullptr) appended.folders.Add(added.path, *row.folder);
    for (const LinkedFile& file : row.links) linked.emplace_back(added.path, file);
  }
  appended.folders.Seal();
  appended.selection = std::move(selection);
  if (linked.empty()) {
    appended.links = links_;
    appended.selection.AppendSelected(appended.rows);
  } else {
    appended.links = links_.Extended(linked);
    appended.selection.AppendSelected(appended.rows, &appended.links);
  }
  CountSelectedLinks(appended.selection, appended.links, appended.linkTally);
  return appended;
}

bool ResultList::TakeAppended(Appended&& appended, Discarded& discarded) {
  QUILLFEN_ASSERT(OnOwnerThread());
  if (appended.from != rows_.size() || appended.selection.size() != appended.rows.size()) return false;
  discarded.rows = std::exchange(rows_, std::move(appended.rows));
  discarded.selection = std::exchange(selection_, std::move(appended.selection));
  paths_.Adopt(std::move(appended.paths));  // moves block pointers, not bytes
  folders_ = std::move(appended.folders);   // its keys point into those blocks, which stay put
  links_ = std::move(appended.links);       // the same
  linkTally_ = std::move(appended.linkTally);
  ranked_ = false;
  // The tally counts the selection as it was made, and those who replay
  // changes on it since change the tally with it: a count that differs
  // says one did not.
  QUILLFEN_ASSERT(linkTally_.LinkedRows() == selection_.SelectedLinked());
  if (linkTally_.LinkedRows() != selection_.SelectedLinked()) RecountLinks();
  return true;
}

ResultList::Discarded ResultList::Clear() {
  QUILLFEN_ASSERT(OnOwnerThread());
  Discarded discarded{
      .rows = std::exchange(rows_, {}), .selection = std::exchange(selection_, {}), .paths = std::exchange(paths_, {})};
  folders_.clear();
  guards_.clear();
  links_.clear();
  linkTally_.Start(nullptr);
  ranked_ = false;
  mayRepeat_ = false;
  return discarded;
}

ResultList::Discarded ResultList::Adopt(ResultRows&& rows) {
  RowSelection none(rows.rows, &rows.links);
  return Adopt(std::move(rows), std::move(none));
}

ResultList::Discarded ResultList::Adopt(ResultRows&& rows, RowSelection&& none) {
  QUILLFEN_ASSERT(OnOwnerThread());
  if (none.LinkTablePaths() != rows.links.PathCount()) none = RowSelection(rows.rows, &rows.links);
  Discarded discarded{.rows = std::exchange(rows_, std::move(rows.rows)),
                      .selection = std::exchange(selection_, std::move(none)),
                      .paths = std::exchange(paths_, std::move(rows.paths))};
  folders_ = std::move(rows.folders);
  guards_ = std::move(rows.guards);
  links_ = std::move(rows.links);
  linkTally_.Start(nullptr);
  ranked_ = rows.ranked;
  mayRepeat_ = rows.mayRepeat;
  descending_ = false;  // a search hands its rows over in ascending order
  return discarded;
}

std::string ResultList::SizeText(std::size_t i) const { return FormatSize(rows_[i].bytes).size; }

void ResultList::SelectAll() {
  QUILLFEN_ASSERT(OnOwnerThread());
  SelectAllIn(selection_, rows_, rows_.size());
  // Every row's counts, less the rows left out (guarded, unremovable
  // folders): a step per such row.
  linkTally_.Start(selection_.EveryLink());
  if (!selection_.EveryLink()) return;
  for (std::optional<std::size_t> row = selection_.NextUnselectedLinked(0); row;
       row = selection_.NextUnselectedLinked(*row + 1))
    linkTally_.Leave(links_, selection_.LinkPath(*row));
}

void ResultList::SelectAllIn(RowSelection& selection, const std::vector<ResultRow>& rows, std::size_t limit) const {
  limit = std::min(limit, rows.size());
  // Guarded rows stay out on their own (RowSelection knows them).
  if (limit >= selection.size()) {
    selection.SetAll(true);
  } else {
    selection.SetRange(rows, 0, limit, true);
  }
  if (folders_.empty()) return;
  for (std::optional<std::size_t> row = selection.NextFolder(0); row && *row < limit;
       row = selection.NextFolder(*row + 1)) {
    const ResultRow& folder = rows[*row];
    const Guard guard = folder.guarded ? guards_.Find(folder.path) : Guard::None;
    if (UnremovableReason(folders_.Find(folder.path), guard) != Unremovable::No)
      selection.SetRange(rows, *row, *row + 1, false);
  }
}

void ResultList::SelectEvery() {
  QUILLFEN_ASSERT(OnOwnerThread());
  selection_.SetAll(true, true);
  linkTally_.Start(selection_.EveryLink());
}

void ResultList::SelectNone() {
  QUILLFEN_ASSERT(OnOwnerThread());
  selection_.SetAll(false);
  linkTally_.Start(nullptr);
}

void ResultList::RestoreSelection(const RowSelection::Saved& saved) {
  QUILLFEN_ASSERT(OnOwnerThread());
  turns_.clear();
  selection_.Restore(saved, &turns_);
  TakeTurns();
}

void ResultList::TakeTurns() {
  for (const std::uint32_t path : turns_.left) linkTally_.Leave(links_, path);
  for (const std::uint32_t path : turns_.entered) linkTally_.Enter(links_, path);
  turns_.clear();
}

void ResultList::CountSelectedLinks(const RowSelection& selection, const LinkTable& table, LinkTally& tally) {
  if (selection.Count() == selection.size()) {
    tally.Start(selection.EveryLink());
    return;
  }
  // Most rows selected (a select all that left guarded rows out): from
  // every row, less the linked rows not selected.
  if (selection.EveryLink() && selection.Count() > selection.size() / 2) {
    tally.Start(selection.EveryLink());
    for (std::optional<std::size_t> row = selection.NextUnselectedLinked(0); row;
         row = selection.NextUnselectedLinked(*row + 1))
      tally.Leave(table, selection.LinkPath(*row));
    return;
  }
  tally.Start(nullptr);
  for (std::optional<std::size_t> row = selection.NextLinked(0, true); row; row = selection.NextLinked(*row + 1, true))
    tally.Enter(table, selection.LinkPath(*row));
}

void ResultList::RecountLinks() { CountSelectedLinks(selection_, links_, linkTally_); }

RowCount ResultList::CountRows(bool selectedOnly, bool removable) const {
  const std::size_t folderRows = selectedOnly ? selection_.Folders() : selection_.TotalFolders();
  RowCount count{.files = (selectedOnly ? selection_.Count() : rows_.size()) - folderRows,
                 .folders = 0,
                 .bytes = selectedOnly ? selection_.Bytes() : selection_.TotalBytes(),
                 .disk = selectedOnly ? selection_.Disk() : selection_.TotalDisk(),
                 .freed = 0};
  // The linked rows counted that `removable` leaves out.
  std::vector<std::uint32_t> leftOut;
  if (removable) {
    // Guarded file rows (folder rows are left out below), which only
    // SelectEvery selects.
    for (std::optional<std::size_t> row = selection_.NextGuarded(0, selectedOnly); row;
         row = selection_.NextGuarded(*row + 1, selectedOnly)) {
      if (rows_[*row].folder) continue;
      --count.files;
      count.bytes -= rows_[*row].bytes;
      count.disk -= rows_[*row].Disk();
      if (rows_[*row].linked) leftOut.push_back(selection_.LinkPath(*row));
    }
  }
  for (std::optional<std::size_t> row = folderRows == 0 ? std::nullopt : selection_.NextFolder(0, selectedOnly); row;
       row = selection_.NextFolder(*row + 1, selectedOnly)) {
    const FolderContents* contents = Folder(*row);
    if (removable && UnremovableRow(*row) != Unremovable::No) {
      count.bytes -= rows_[*row].bytes;
      count.disk -= rows_[*row].Disk();
      if (rows_[*row].linked) leftOut.push_back(selection_.LinkPath(*row));
      continue;
    }
    RowCount folder = CountOf(contents, 0);
    count.files += folder.files;
    count.folders += folder.folders;
  }
  // What the counted rows' disk usage holds that removing them would not
  // free: the blocks of files with several links, some of whose links lie
  // elsewhere. Kept for the selection; for every row, known once per change
  // of the rows.
  std::uint64_t shortfall = 0;
  if (selectedOnly) {
    shortfall = linkTally_.ShortfallWithout(links_, leftOut);
  } else if (selection_.EveryLink()) {
    LinkTally every;
    every.Start(selection_.EveryLink());
    shortfall = every.ShortfallWithout(links_, leftOut);
  }
  count.freed = count.disk - shortfall;
  return count;
}

std::uint64_t ResultList::UnlinkedDisk(std::size_t i) const {
  const std::uint64_t disk = rows_[i].Disk();
  return rows_[i].linked ? disk - links_.PathDisk(links_.PathIndex(rows_[i].path)) : disk;
}

void ResultList::SetSelectedRange(std::size_t first, std::size_t last, bool selected) {
  QUILLFEN_ASSERT(OnOwnerThread());
  turns_.clear();
  selection_.SetRange(rows_, first, last, selected, &turns_);
  // A change of most linked rows (Shift+End over the list, say) costs
  // what it leaves: counted from every row less those unselected, or
  // from none with those selected, when fewer rows than it turned.
  const std::size_t turned = turns_.entered.size() + turns_.left.size();
  if (turned > 64 && selection_.EveryLink()) {
    const std::size_t selectedNow = linkTally_.LinkedRows() + turns_.entered.size() - turns_.left.size();
    const std::size_t unselectedNow = selection_.EveryLink()->linkedRows - selectedNow;
    if (std::min(selectedNow, unselectedNow) < turned) {
      turns_.clear();
      if (selectedNow <= unselectedNow) {
        RecountLinks();
      } else {
        linkTally_.Start(selection_.EveryLink());
        for (std::optional<std::size_t> row = selection_.NextUnselectedLinked(0); row;
             row = selection_.NextUnselectedLinked(*row + 1))
          linkTally_.Leave(links_, selection_.LinkPath(*row));
      }
      return;
    }
  }
  TakeTurns();
}

ResultList::KeptRows ResultList::PrepareKept(const std::vector<std::size_t>& rows,
                                             const std::vector<ShrunkFolder>& shrunk) const {
  KeptRows kept;
  kept.from = rows_.size();
  if (rows.empty() && shrunk.empty()) return kept;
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
  // Few rows: the one a stop ended in, or those keepGoing went past.
  for (const ShrunkFolder& folder : shrunk) {
    if (folder.row >= rows_.size() || !rows_[folder.row].folder) continue;
    const auto at = std::lower_bound(from.begin(), from.end(), static_cast<std::uint32_t>(folder.row));
    if (at == from.end() || *at != folder.row) continue;  // removed after all
    kept.rows[static_cast<std::size_t>(at - from.begin())].bytes = folder.contents.bytes;
    kept.shrunk.emplace_back(rows_[folder.row].path, folder.contents);
  }
  kept.selection = RowSelection(kept.rows, selection_, from, &links_);
  CountSelectedLinks(kept.selection, links_, kept.linkTally);
  return kept;
}

ResultList::Discarded ResultList::TakeKept(KeptRows&& kept) {
  QUILLFEN_ASSERT(OnOwnerThread());
  Discarded discarded;
  if (kept.from != rows_.size() || (kept.removed == 0 && kept.shrunk.empty())) return discarded;
  discarded.rows = std::exchange(rows_, std::move(kept.rows));
  discarded.selection = std::exchange(selection_, std::move(kept.selection));
  linkTally_ = std::move(kept.linkTally);
  for (const auto& [path, contents] : kept.shrunk) folders_.Replace(path, contents);
  if (rows_.empty()) {
    discarded.paths = std::exchange(paths_, {});
    folders_.clear();
    guards_.clear();
    links_.clear();
    linkTally_.Start(nullptr);
  }
  return discarded;
}

bool ResultList::ClickColumn(quillfen::SortColumn column) {
  // Negated through unsigned arithmetic so that no value can overflow.
  sortDirection_ = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(sortDirection_));
  sortColumn_ = column;
  descending_ = sortDirection_ == 1;
  return descending_;
}

void ResultList::Sort(bool descending) {
  QUILLFEN_ASSERT(OnOwnerThread());
  descending_ = descending;
  // The selection travels with its rows through a copy; in place when nothing is selected.
  if (SelectedCount() == 0) {
    SortRows(rows_, sortColumn_, descending, ranked_);
    selection_ = RowSelection(rows_, &links_);
    linkTally_.Start(nullptr);
  } else {
    TakeOrder(SortCopy(rows_, sortColumn_, descending, ranked_));
  }
}

ResultList::Discarded ResultList::TakeOrder(SortedCopy&& sorted) {
  // Checked before the selection is carried, as `sorted.from` holds indices into the present one.
  if (sorted.rows.size() != rows_.size()) return {};
  RowSelection carried(sorted.rows, selection_, sorted.from);
  return TakeOrder(std::move(sorted), std::move(carried));
}

ResultList::Discarded ResultList::TakeOrder(SortedCopy&& sorted, RowSelection&& carried) {
  QUILLFEN_ASSERT(OnOwnerThread());
  Discarded discarded;
  if (sorted.rows.size() != rows_.size() || carried.size() != rows_.size()) return discarded;
  discarded.rows = std::exchange(rows_, std::move(sorted.rows));
  discarded.selection = std::exchange(selection_, std::move(carried));
  ranked_ = sorted.ranked;
  descending_ = sorted.descending;
  // The same rows are selected in their new places, and the tally counts
  // rows, not places; unless the carried selection went its own way.
  QUILLFEN_ASSERT(selection_.EveryLink() == discarded.selection.EveryLink());
  if (linkTally_.LinkedRows() != selection_.SelectedLinked()) RecountLinks();
  return discarded;
}

std::size_t ResultList::HeldBytes() const {
  return paths_.HeldBytes() + rows_.capacity() * sizeof(ResultRow) + selection_.HeldBytes() + folders_.HeldBytes() +
         guards_.HeldBytes() + links_.HeldBytes() + linkTally_.HeldBytes();
}

}  // namespace quillfen
