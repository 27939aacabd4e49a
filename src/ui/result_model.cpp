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

ResultModel::ResultModel(ResultList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shownRows_(ClampedRows(list.size())) {
  list_.SetObserver(this);
}

ResultModel::~ResultModel() { list_.SetObserver(nullptr); }

int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return Alignment(index.column());
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // During a bulk update the list may already be shorter than the view knows.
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

void ResultModel::SyncSelectionFrom(const QItemSelectionModel& selection) {
  list_.SelectNone();
  ApplyRanges(selection.selection(), true);
}

void ResultModel::SyncSelectionTo(QItemSelectionModel& selection) {
  // One range per run of selected rows, not one select per row.
  QItemSelection ranges;
  const std::size_t rows = std::min(static_cast<std::size_t>(shownRows_), list_.size());
  for (std::size_t i = 0; i < rows;) {
    if (!list_.Selected(i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < rows && list_.Selected(end)) ++end;
    ranges.append(
        QItemSelectionRange(index(static_cast<int>(i), 0), index(static_cast<int>(end - 1), columnCount() - 1)));
    i = end;
  }
  const bool wasPushing = pushing_;
  pushing_ = true;
  selection.select(ranges, QItemSelectionModel::ClearAndSelect);
  pushing_ = wasPushing;
}

void ResultModel::SelectAll() {
  list_.SelectAll();
  ShowFlags();
}

void ResultModel::SelectNone() {
  list_.SelectNone();
  ShowFlags();
}

void ResultModel::ListAboutToReset() { beginResetModel(); }

void ResultModel::ListReset() {
  shownRows_ = ClampedRows(list_.size());
  endResetModel();
  // The selection model forgets everything on a reset; the flags remember.
  ShowFlags();
}

void ResultModel::RowAboutToBeAppended(std::size_t row) {
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
}

void ResultModel::RowAppended(std::size_t) {
  shownRows_ = ClampedRows(list_.size());
  endInsertRows();
}

void ResultModel::RowAboutToBeRemoved(std::size_t row) {
  beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
}

void ResultModel::RowRemoved(std::size_t) {
  shownRows_ = ClampedRows(list_.size());
  endRemoveRows();
}

void ResultModel::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (pushing_) return;
  if (locked_) {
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
    list_.SetSelectedRange(static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom()) + 1,
                           selected);
  }
}

void ResultModel::ShowFlags() {
  if (selection_ != nullptr) SyncSelectionTo(*selection_);
}

}  // namespace quillfen
