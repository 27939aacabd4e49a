#pragma once

#include <QAbstractTableModel>
#include <optional>

#include "core/folder_table.h"
#include "core/sort_column.h"
#include "jobs/job_controller.h"

namespace quillfen {

// The list's sort column a header section shows; nothing for a section that
// shows none. The one place that ties the model's columns to the list's.
std::optional<SortColumn> SortColumnAt(int section);
// The section showing `column`.
int SectionOf(SortColumn column);

// Why a folder row was listed beyond its name, as its tooltip says it:
// "依據：旁邊有 Cargo.toml、內含 CACHEDIR.TAG"; empty without evidence.
QString EvidenceText(const FolderEvidence& evidence);

// The controller's result list as a three-column table ("File Name", "Size",
// "Modified")
// for the view, with the whole path as each row's tooltip and the sizes
// aligned right. Paths stay raw bytes in the list; they become text only
// here, for display. The model resets once for each step in which the
// controller changes the list. Which rows are selected is the list's own
// business (see ListSelection).
class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultModel(JobController& jobs, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  void ListAboutToChange();
  void ListChanged();

  const ResultList& list_;
  int shownRows_ = 0;  // what the view was last told
};

}  // namespace quillfen
