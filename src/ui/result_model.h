#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include "core/result_list.h"

namespace quillfen {

// The result list as a two-column table ("File Name", "Size") for the view,
// with the whole path as each row's tooltip and the sizes aligned right.
// Paths stay raw bytes in the list; they become text only here, for display.
// Rows appended inside a bulk update appear when it ends (one model reset).
class ResultModel : public QAbstractTableModel, private ResultListObserver {
  Q_OBJECT

 public:
  explicit ResultModel(ResultList& list, QObject* parent = nullptr);
  ~ResultModel() override;

  ResultList& list() { return list_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Keeps the view's selection (whole rows) and the list's flags in step: what
  // the user selects reaches the flags at once, and after every reset (sort,
  // end of a bulk update) the flags are shown in the view again.
  void AttachSelection(QItemSelectionModel* selection);
  // One-off copies, view to list and list to view.
  void SyncSelectionFrom(const QItemSelectionModel& selection);
  void SyncSelectionTo(QItemSelectionModel& selection);

  // While locked, the selection cannot change: whatever tries to change it in
  // the view is undone at once and never reaches the list's flags, so the rows
  // shown selected are exactly those a running removal pass works on.
  void SetSelectionLocked(bool locked) { locked_ = locked; }
  bool SelectionLocked() const { return locked_; }

  // The two buttons: flags and view together.
  void SelectAll();
  void SelectNone();

 private:
  void ListAboutToReset() override;
  void ListReset() override;
  void RowAboutToBeAppended(std::size_t row) override;
  void RowAppended(std::size_t row) override;
  void RowAboutToBeRemoved(std::size_t row) override;
  void RowRemoved(std::size_t row) override;

  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void ApplyRanges(const QItemSelection& ranges, bool selected);
  void ShowFlags();

  ResultList& list_;
  int shownRows_ = 0;  // what the view was last told
  QPointer<QItemSelectionModel> selection_;
  bool pushing_ = false;
  bool locked_ = false;
};

}  // namespace quillfen
