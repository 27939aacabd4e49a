#include "ui/result_model.h"

#include <algorithm>
#include <climits>

#include "ui/path_text.h"

namespace quillfen {

namespace {

int ClampedRows(std::size_t rows) { return static_cast<int>(std::min<std::size_t>(rows, INT_MAX)); }

// Sizes line up on the right, under a header aligned the same way.
QVariant Alignment(int column) {
  const Qt::Alignment horizontal = column == 1 ? Qt::AlignRight : Qt::AlignLeft;
  return static_cast<int>(horizontal | Qt::AlignVCenter);
}

}  // namespace

ResultModel::ResultModel(JobController& jobs, QObject* parent)
    : QAbstractTableModel(parent), jobs_(jobs), list_(jobs.list()), shownRows_(ClampedRows(list_.size())) {
  connect(&jobs_, &JobController::listAboutToChange, this, &ResultModel::ListAboutToChange);
  connect(&jobs_, &JobController::listChanged, this, &ResultModel::ListChanged);
}

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return Alignment(index.column());
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= list_.size()) return {};
  // The tooltip shows the whole path wherever the pointer rests: the view
  // elides it to the column's width.
  if (index.column() == 0 || role == Qt::ToolTipRole) return PathText(list_.Path(row));
  return QString::fromStdString(list_.SizeText(row));
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return Alignment(section);
  if (role != Qt::DisplayRole) return {};
  if (section == 0) return QStringLiteral("File Name");
  if (section == 1) return QStringLiteral("Size");
  return {};
}

void ResultModel::AttachSelection(QItemSelectionModel* selection) {
  if (selection_ != nullptr) disconnect(selection_, nullptr, this, nullptr);
  selection_ = selection;
  if (selection_ == nullptr) return;
  connect(selection_, &QItemSelectionModel::selectionChanged, this, &ResultModel::OnSelectionChanged);
  ShowFlags();
}

void ResultModel::ShowFlags() {
  if (selection_ == nullptr) return;
  // One range per run of selected rows, found a word of 64 rows at a time:
  // everything selected is one range however long the list.
  QItemSelection ranges;
  const RowSelection& selection = list_.Selection();
  const std::size_t rows = std::min(static_cast<std::size_t>(shownRows_), list_.size());
  for (std::optional<std::size_t> start = selection.FirstSelected(0); start && *start < rows;
       start = selection.FirstSelected(selection.RunEnd(*start))) {
    const std::size_t end = std::min(selection.RunEnd(*start), rows);
    ranges.append(QItemSelectionRange(index(static_cast<int>(*start), 0),
                                      index(static_cast<int>(end - 1), columnCount() - 1)));
  }
  const bool wasPushing = pushing_;
  pushing_ = true;
  selection_->select(ranges, QItemSelectionModel::ClearAndSelect);
  pushing_ = wasPushing;
}

void ResultModel::SelectAll() {
  jobs_.SelectAll();
  ShowFlags();
}

void ResultModel::SelectNone() {
  jobs_.SelectNone();
  ShowFlags();
}

void ResultModel::ListAboutToChange() { beginResetModel(); }

void ResultModel::ListChanged() {
  shownRows_ = ClampedRows(list_.size());
  endResetModel();
  // The selection model forgets everything on a reset; the flags remember.
  ShowFlags();
}

void ResultModel::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (pushing_) return;
  if (!jobs_.SelectionOpen()) {
    pushing_ = true;
    selection_->select(deselected, QItemSelectionModel::Select);
    selection_->select(selected, QItemSelectionModel::Deselect);
    pushing_ = false;
    return;
  }
  ApplyRanges(deselected, false);
  ApplyRanges(selected, true);
}

void ResultModel::ApplyRanges(const QItemSelection& ranges, bool selected) {
  for (const QItemSelectionRange& range : ranges) {
    if (!range.isValid() || range.model() != this) continue;
    jobs_.SetSelected(static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom()) + 1, selected);
  }
}

}  // namespace quillfen
