/*
 * Presents the controller's result list to a Qt view without copying its rows: each cell is worked
 * out from the list when the view asks for it. Sections are tied to sort columns by one small
 * array, which the lookups in both directions and the column count share. The row count is held
 * separately from the list and refreshed only inside a model reset. The controller must therefore
 * signal before and after each change, in that order, so that the view drops its old indexes
 * before it asks for new rows.
 */
#include "ui/result_model.h"

#include <algorithm>
#include <array>
#include <climits>

#include <QFont>
#include <QStringList>

#include "core/unremovable.h"
#include "ui/date_text.h"
#include "ui/list_columns.h"
#include "ui/path_text.h"
#include "ui/status_messages.h"

namespace quillfen {

namespace {

// The sort columns in the order of the sections that show them.
constexpr std::array kSectionColumns{SortColumn::kName, SortColumn::kSize, SortColumn::kModified};

// Qt counts rows in int, so a longer list is cut off rather than wrapped to a negative count:
// 3,000,000,000 rows are told as 2,147,483,647.
int ClampedRows(std::size_t rows) { return static_cast<int>(std::min<std::size_t>(rows, INT_MAX)); }

// Sizes line up on the right, under a header aligned the same way.
QVariant Alignment(int column) {
  const Qt::Alignment horizontal = column == kSizeSection ? Qt::AlignRight : Qt::AlignLeft;
  return static_cast<int>(horizontal | Qt::AlignVCenter);
}

// The window's words for a row a pass will not remove.
QString UnremovableText(Unremovable reason) {
  switch (reason) {
    case Unremovable::No:
      break;
    case Unremovable::MountInside:
      return QString::fromUtf8("無法刪除：內含另一個檔案系統的掛載點（刪除時略過，全選不會選取）");
    case Unremovable::Tracked:
      return QString::fromUtf8("受保護：Git 追蹤中的檔案");
    case Unremovable::HoldsTracked:
      return QString::fromUtf8("受保護：內含 Git 追蹤中的檔案");
    case Unremovable::OwnGit:
      return QString::fromUtf8("受保護：內含自己的 .git");
    case Unremovable::KeepFile:
      return QString::fromUtf8("受保護：位於有 .quillfen-keep 的資料夾");
    case Unremovable::IndexUnread:
      return QString::fromUtf8("受保護：無法讀取所在 Git 儲存庫的索引");
  }
  // Reached for No, which has no words; data() tests for it first, so no blank line is added to a
  // tooltip.
  return {};
}

}  // namespace

std::optional<SortColumn> SortColumnAt(int section) {
  // With three columns, sections 0 to 2 pass, while -1 and 3 give nothing.
  if (section < 0 || static_cast<std::size_t>(section) >= kSectionColumns.size()) return std::nullopt;
  return kSectionColumns[static_cast<std::size_t>(section)];
}

int SectionOf(SortColumn column) {
  // The position in the array is the section, so kModified gives 2. A column missing from the
  // array would give 3, which SortColumnAt refuses.
  return static_cast<int>(std::find(kSectionColumns.begin(), kSectionColumns.end(), column) - kSectionColumns.begin());
}

// The list is held by reference, so the controller's list must outlive the model.
ResultModel::ResultModel(JobController& jobs, QObject* parent)
    : QAbstractTableModel(parent), list_(jobs.list()), shownRows_(ClampedRows(list_.size())) {
  connect(&jobs, &JobController::listAboutToChange, this, &ResultModel::ListAboutToChange);
  connect(&jobs, &JobController::listChanged, this, &ResultModel::ListChanged);
}

QString EvidenceText(const FolderEvidence& evidence) {
  QStringList reasons;
  if (evidence.cacheDirTag) reasons << QString::fromUtf8("內含 CACHEDIR.TAG");
  if (evidence.gitIgnored) reasons << QString::fromUtf8("被其 Git 儲存庫忽略");
  for (const EvidenceMarker& marker : evidence.markers)
    reasons << QString::fromUtf8(marker.inside ? "內含 " : "旁邊有 ") + ShownPathText(marker.name);
  if (reasons.isEmpty()) return {};
  return QString::fromUtf8("依據：") + reasons.join(QString::fromUtf8("、"));
}

// The table is flat, so a valid parent has no children. The count is the one last announced, which
// may differ from the list's size during a change.
int ResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kSectionColumns.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole) return Alignment(index.column());
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::FontRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // Checked against the list itself, not shownRows_, since the list may have become shorter in the
  // middle of a change.
  if (row >= list_.size()) return {};
  // A row known not to go reads in italics, and its tooltip (an accessible
  // cell's description) says why first.
  const Unremovable unremovable = list_.UnremovableRow(row);
  if (role == Qt::FontRole) {
    if (unremovable == Unremovable::No) return {};
    QFont font;
    // Only the italic attribute is set; Qt's delegate takes family and size from the view's own
    // font.
    font.setItalic(true);
    return font;
  }
  // The tooltip shows the whole path wherever the pointer rests: the view
  // elides it to the column's width. Both show control characters and bytes
  // that are not UTF-8 escaped. A folder row's tooltip also says what it holds.
  if (role == Qt::ToolTipRole) {
    const FolderContents* contents = list_.Folder(row);
    // A null result marks a row without folder contents, whose tooltip is the path and, if there
    // is one, the reason.
    if (contents == nullptr) {
      if (unremovable == Unremovable::No) return ShownPathText(list_.Path(row));
      return ShownPathText(list_.Path(row)) + QLatin1Char('\n') + UnremovableText(unremovable);
    }
    QString tip = ShownPathText(list_.Path(row));
    if (unremovable != Unremovable::No) tip += QLatin1Char('\n') + UnremovableText(unremovable);
    if (contents->partlyRemoved) tip += QString::fromUtf8("\n部分已刪除（檔案數與大小為剩下的部分）");
    tip += QLatin1Char('\n') + FolderContentsText(*contents);
    if (!contents->evidence.empty()) tip += QLatin1Char('\n') + EvidenceText(contents->evidence);
    return tip;
  }
  if (index.column() == kNameSection) return ShownPathText(list_.Path(row));
  if (index.column() == kModifiedSection) return ModifiedText(list_.Facts(row).modified);
  return QString::fromStdString(list_.SizeText(row));
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Leaves the vertical header without the row numbers Qt's default would give.
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole) return Alignment(section);
  if (role != Qt::DisplayRole) return {};
  if (section == kNameSection) return QStringLiteral("File Name");
  if (section == kSizeSection) return QStringLiteral("Size");
  if (section == kModifiedSection) return QStringLiteral("Modified");
  return {};
}

void ResultModel::ListAboutToChange() { beginResetModel(); }

void ResultModel::ListChanged() {
  // The new count must be in place before the reset ends, because views ask for rowCount() as soon
  // as they hear of it.
  shownRows_ = ClampedRows(list_.size());
  endResetModel();
}

}  // namespace quillfen
