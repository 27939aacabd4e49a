#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include "jobs/job_controller.h"

namespace quillfen {

// The controller's result list as a two-column table ("File Name", "Size")
// for the view, with the whole path as each row's tooltip and the sizes
// aligned right. Paths stay raw bytes in the list; they become text only
// here, for display. The model resets once for each step in which the
// controller changes the list.
class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultModel(JobController& jobs, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Keeps the view's selection (whole rows) and the list's flags in step: what
  // the user selects reaches the flags at once, and after every reset the
  // flags are shown in the view again. While the controller refuses a change
  // (a removal pass works on the selected rows), whatever tries to change the
  // selection in the view is undone at once, so the rows shown selected are
  // exactly those the pass works on.
  void AttachSelection(QItemSelectionModel* selection);

  // The two buttons: flags and view together.
  void SelectAll();
  void SelectNone();

 private:
  void ListAboutToChange();
  void ListChanged();
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void ApplyRanges(const QItemSelection& ranges, bool selected);
  // Shows the list's flags in the attached selection.
  void ShowFlags();

  JobController& jobs_;
  const ResultList& list_;
  int shownRows_ = 0;  // what the view was last told
  QPointer<QItemSelectionModel> selection_;
  bool pushing_ = false;
};

}  // namespace quillfen
