#include "core/result_list.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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
  for (const AddedRow& row : rows) {
    const ResultRow& added = appended.rows.emplace_back(
        StoreRow(appended.paths, {.facts = row.facts, .folder = row.folder != nullptr}, row.path));
    if (row.folder != nullptr) appended.folders.Add(added.path, *row.folder);
  }
  appended.folders.Seal();
  appended.selection = std::move(selection);
  appended.selection.AppendSelected(appended.rows);
  return appended;
}

bool ResultList::TakeAppended(Appended&& appended, Discarded& discarded) {
  if (appended.from != rows_.size() || appended.selection.size() != appended.rows.size()) return false;
  discarded.rows = std::exchange(rows_, std::move(appended.rows));
  discarded.selection = std::exchange(selection_, std::move(appended.selection));
  paths_.Adopt(std::move(appended.paths));  // moves block pointers, not bytes
  folders_ = std::move(appended.folders);   // its keys point into those blocks, which stay put
  ranked_ = false;
  return true;
}

ResultList::Discarded ResultList::Clear() {
  Discarded discarded{
      .rows = std::exchange(rows_, {}), .selection = std::exchange(selection_, {}), .paths = std::exchange(paths_, {})};
  folders_.clear();
  guards_.clear();
  links_.clear();
  ranked_ = false;
  mayRepeat_ = false;
  return discarded;
}

ResultList::Discarded ResultList::Adopt(ResultRows&& rows) {
  RowSelection none(rows.rows);
  return Adopt(std::move(rows), std::move(none));
}

ResultList::Discarded ResultList::Adopt(ResultRows&& rows, RowSelection&& none) {
  Discarded discarded{.rows = std::exchange(rows_, std::move(rows.rows)),
                      .selection = std::exchange(selection_, std::move(none)),
                      .paths = std::exchange(paths_, std::move(rows.paths))};
  folders_ = std::move(rows.folders);
  guards_ = std::move(rows.guards);
  links_ = std::move(rows.links);
  ranked_ = rows.ranked;
  mayRepeat_ = rows.mayRepeat;
  descending_ = false;  // a search hands its rows over in ascending order
  return discarded;
}

std::string ResultList::SizeText(std::size_t i) const { return FormatSize(rows_[i].bytes).size; }

void ResultList::SelectAll() {
  selection_.SetAll(true);
  if (folders_.empty()) return;
  for (std::optional<std::size_t> row = selection_.NextFolder(0); row; row = selection_.NextFolder(*row + 1)) {
    if (UnremovableRow(*row) != Unremovable::No) selection_.SetRange(rows_, *row, *row + 1, false);
  }
}

RowCount ResultList::CountRows(bool selectedOnly, bool removable) const {
  const std::size_t folderRows = selectedOnly ? selection_.Folders() : selection_.TotalFolders();
  RowCount count{.files = (selectedOnly ? selection_.Count() : rows_.size()) - folderRows,
                 .folders = 0,
                 .bytes = selectedOnly ? selection_.Bytes() : selection_.TotalBytes(),
                 .disk = selectedOnly ? selection_.Disk() : selection_.TotalDisk(),
                 .freed = 0};
  if (removable) {
    // Guarded file rows (folder rows are left out below), which only
    // SelectEvery selects.
    for (std::optional<std::size_t> row = selection_.NextGuarded(0, selectedOnly); row;
         row = selection_.NextGuarded(*row + 1, selectedOnly)) {
      if (rows_[*row].folder) continue;
      --count.files;
      count.bytes -= rows_[*row].bytes;
      count.disk -= rows_[*row].Disk();
    }
  }
  for (std::optional<std::size_t> row = folderRows == 0 ? std::nullopt : selection_.NextFolder(0, selectedOnly); row;
       row = selection_.NextFolder(*row + 1, selectedOnly)) {
    const FolderContents* contents = Folder(*row);
    if (removable && UnremovableRow(*row) != Unremovable::No) {
      count.bytes -= rows_[*row].bytes;
      count.disk -= rows_[*row].Disk();
      continue;
    }
    RowCount folder = CountOf(contents, 0);
    count.files += folder.files;
    count.folders += folder.folders;
  }
  count.freed = count.disk - LinkedShortfall(selectedOnly, removable);
  return count;
}

std::uint64_t ResultList::UnlinkedDisk(std::size_t i) const {
  std::uint64_t disk = rows_[i].Disk();
  if (!rows_[i].linked) return disk;
  for (const auto& [path, file] : links_.Find(rows_[i].path)) disk -= file.disk;
  return disk;
}

std::uint64_t ResultList::LinkedShortfall(bool selectedOnly, bool removable) const {
  if (links_.empty()) return 0;
  // Each file with several links: its links among the rows counted, and its blocks.
  struct Met {
    std::uint64_t inside = 0;
    const LinkedFile* file = nullptr;
  };
  std::unordered_map<std::uint64_t, std::unordered_map<std::uint64_t, Met>> met;  // device, then inode
  std::unordered_set<const char*> rowsMet;  // two masks' rows of one file share its links
  std::uint64_t linkedDisk = 0;
  for (std::optional<std::size_t> row = selection_.NextLinked(0, selectedOnly); row;
       row = selection_.NextLinked(*row + 1, selectedOnly)) {
    if (removable && UnremovableRow(*row) != Unremovable::No) continue;
    const bool first = rowsMet.insert(rows_[*row].path).second;
    for (const auto& [path, file] : links_.Find(rows_[*row].path)) {
      // Each row counts its files' blocks in its disk usage, a repeated row too.
      linkedDisk += file.disk;
      if (!first) continue;
      Met& at = met[file.identity.device][file.identity.inode];
      at.inside += file.inside;
      at.file = &file;
    }
  }
  std::uint64_t freed = 0;
  for (const auto& [device, files] : met) {
    for (const auto& [inode, at] : files) {
      if (at.inside >= at.file->links) freed += at.file->disk;
    }
  }
  return linkedDisk - freed;
}

void ResultList::SetSelectedRange(std::size_t first, std::size_t last, bool selected) {
  selection_.SetRange(rows_, first, last, selected);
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
  kept.selection = RowSelection(kept.rows, selection_, from);
  return kept;
}

ResultList::Discarded ResultList::TakeKept(KeptRows&& kept) {
  Discarded discarded;
  if (kept.from != rows_.size() || (kept.removed == 0 && kept.shrunk.empty())) return discarded;
  discarded.rows = std::exchange(rows_, std::move(kept.rows));
  discarded.selection = std::exchange(selection_, std::move(kept.selection));
  for (const auto& [path, contents] : kept.shrunk) folders_.Replace(path, contents);
  if (rows_.empty()) {
    discarded.paths = std::exchange(paths_, {});
    folders_.clear();
    guards_.clear();
    links_.clear();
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
  descending_ = descending;
  // The selection travels with its rows through a copy; in place when nothing is selected.
  if (SelectedCount() == 0) {
    SortRows(rows_, sortColumn_, descending, ranked_);
    selection_ = RowSelection(rows_);
  } else {
    TakeOrder(SortCopy(rows_, sortColumn_, descending, ranked_));
  }
}

ResultList::Discarded ResultList::TakeOrder(SortedCopy&& sorted) {
  if (sorted.rows.size() != rows_.size()) return {};
  RowSelection carried(sorted.rows, selection_, sorted.from);
  return TakeOrder(std::move(sorted), std::move(carried));
}

ResultList::Discarded ResultList::TakeOrder(SortedCopy&& sorted, RowSelection&& carried) {
  Discarded discarded;
  if (sorted.rows.size() != rows_.size() || carried.size() != rows_.size()) return discarded;
  discarded.rows = std::exchange(rows_, std::move(sorted.rows));
  discarded.selection = std::exchange(selection_, std::move(carried));
  ranked_ = sorted.ranked;
  descending_ = sorted.descending;
  return discarded;
}

std::size_t ResultList::HeldBytes() const {
  return paths_.HeldBytes() + rows_.capacity() * sizeof(ResultRow) + selection_.HeldBytes() + folders_.HeldBytes() +
         guards_.HeldBytes() + links_.HeldBytes();
}

}  // namespace quillfen
