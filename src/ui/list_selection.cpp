#include "ui/list_selection.h"

#include <QSignalBlocker>
#include <algorithm>
#include <optional>

#include "jobs/job_controller.h"

namespace quillfen {

ListSelection::ListSelection(JobController& jobs, QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent), jobs_(jobs) {}

bool ListSelection::RowSelected(int row) const {
  const ResultList& list = jobs_.list();
  return row >= 0 && static_cast<std::size_t>(row) < list.size() && list.Selected(static_cast<std::size_t>(row));
}

const ResultList& ListSelection::List() const { return jobs_.list(); }

void ListSelection::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
  // An invalid index names no rows; the command's Clear and commit still count.
  select(QItemSelection(index, index), command);
}

void ListSelection::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
  if (command == NoUpdate || !jobs_.SelectionOpen()) return;
  const auto rows = NamedRows(selection);
  const RowSelection& list = jobs_.list().Selection();
  const bool applies = command.testAnyFlags(Select | Deselect | Toggle);
  if (command.testFlag(Clear)) {
    jobs_.SelectNone();
    committed_ = {};
  } else if (command.testFlag(Current) && applies && !committed_.empty()) {
    // The blocks the new rows reach beyond the saved ones are still as the
    // current selection found them: saved first, then all put back.
    for (const auto& [first, last] : rows) list.Save(first, last, committed_);
    jobs_.RestoreSelection(committed_);
  }
  if (!command.testFlag(Current)) committed_ = {};  // what came before is committed
  if (applies) {
    for (const auto& [first, last] : rows) list.Save(first, last, committed_);
    for (const auto& [first, last] : rows) {
      // Deselect wins over Toggle, and Toggle over Select, as when Qt merges ranges.
      if (command.testFlag(Deselect)) {
        jobs_.SetSelected(first, last, false);
      } else if (command.testFlag(Toggle)) {
        ToggleRows(first, last);
      } else {
        jobs_.SetSelected(first, last, true);
      }
    }
  }
  const bool selects = command.testFlag(Select) || command.testFlag(Toggle);
  const bool deselects = command.testFlag(Deselect) || command.testFlag(Toggle);
  emit selectionChanged(selects ? selection : QItemSelection(), deselects ? selection : QItemSelection());
}

void ListSelection::ToggleRows(std::size_t first, std::size_t last) {
  // The selected runs inside the range, found a block at a time, become
  // unselected after the whole range is selected.
  const RowSelection& list = jobs_.list().Selection();
  std::vector<std::pair<std::size_t, std::size_t>> selected;
  for (std::optional<std::size_t> start = list.FirstSelected(first); start && *start < last;
       start = list.FirstSelected(list.RunEnd(*start))) {
    selected.emplace_back(*start, std::min(list.RunEnd(*start), last));
  }
  jobs_.SetSelected(first, last, true);
  for (const auto& [from, to] : selected) jobs_.SetSelected(from, to, false);
}

std::vector<std::pair<std::size_t, std::size_t>> ListSelection::NamedRows(const QItemSelection& selection) const {
  const std::size_t size = jobs_.list().size();
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != model() || range.parent().isValid()) continue;
    const auto first = static_cast<std::size_t>(range.top());
    const std::size_t last = std::min(static_cast<std::size_t>(range.bottom()) + 1, size);
    if (first < last) rows.emplace_back(first, last);
  }
  std::sort(rows.begin(), rows.end());
  // Overlapping ranges name their rows once, as whole rows do in Qt's own model.
  std::vector<std::pair<std::size_t, std::size_t>> joined;
  for (const auto& range : rows) {
    if (!joined.empty() && range.first <= joined.back().second) {
      joined.back().second = std::max(joined.back().second, range.second);
    } else {
      joined.push_back(range);
    }
  }
  return joined;
}

void ListSelection::clear() {
  select(QItemSelection(), Clear);
  clearCurrentIndex();
}

void ListSelection::reset() {
  committed_ = {};
  const QSignalBlocker quiet(this);
  clearCurrentIndex();
}

void ListSelection::SelectAll() {
  const int rows = model()->rowCount();
  const int columns = model()->columnCount();
  if (rows == 0 || columns == 0) {
    select(QItemSelection(), Clear);
    return;
  }
  if (!jobs_.SelectionOpen()) return;
  // The list's own select-all, which leaves out the rows known not to go:
  // they stay marked and unselected.
  // What came before is kept, as for any command, for a Shift range that follows.
  committed_ = {};
  jobs_.list().Selection().Save(0, jobs_.list().size(), committed_);
  jobs_.SelectAll();
  emit selectionChanged(QItemSelection(model()->index(0, 0), model()->index(rows - 1, columns - 1)), QItemSelection());
}

void ListSelection::SelectNone() { select(QItemSelection(), Clear); }

}  // namespace quillfen
