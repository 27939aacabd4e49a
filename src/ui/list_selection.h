#pragma once

#include <QItemSelectionModel>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/row_selection.h"

namespace quillfen {

class JobController;
class ResultList;

// The view's selection model over the controller's result list: it holds no
// ranges of its own and turns each command into the controller's changes of
// the list's selection, which stays the one truth (the view paints from it).
// A command costs the blocks of 64 rows its ranges cover, never the list.
//
// Commands mean what they mean to a QItemSelectionModel, by whole rows:
// Clear empties everything; a command without Current commits what came
// before it; a command with Current replaces the previous one, whose rows go
// back to what they were when the current selection began before its own
// rows are applied; Select, Deselect and Toggle act on the rows named (Toggle
// by each row's committed state). While the controller refuses a change (a
// removal pass holds the selected rows) a command changes nothing.
//
// selectionChanged is emitted once for every command that was carried out,
// with the ranges it named (those selected or toggled as the first argument,
// those deselected or toggled as the second), not a difference: the list
// says which rows are selected. The base class's own queries (isSelected,
// selectedRows, hasSelection) know nothing and answer empty, and its
// clearSelection does nothing: RowSelected, SelectNone and clear() serve.
class ListSelection : public QItemSelectionModel {
  Q_OBJECT

 public:
  ListSelection(JobController& jobs, QAbstractItemModel* model, QObject* parent = nullptr);

  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
  // Empties the selection and forgets the current row.
  void clear() override;
  // The model was reset: the list keeps its selection (it follows its rows
  // through a sort); only the current command and the current row are
  // forgotten, their rows being gone or moved. Emits nothing.
  void reset() override;

  // Whether the list's row `row` is selected; false beyond its end.
  bool RowSelected(int row) const;
  // The list this selection changes: its selected count and rows, for those
  // that read the selection as a whole.
  const ResultList& List() const;

  // The two buttons: every row selected as one command, but those known
  // not to go (ResultList::SelectAll; Ctrl+A in the view takes every row,
  // and a pass skips those), and none. The current row stays where it is.
  void SelectAll();
  void SelectNone();

 private:
  // The rows [first, last) the ranges name, in order, overlaps joined.
  std::vector<std::pair<std::size_t, std::size_t>> NamedRows(const QItemSelection& selection) const;
  // Flips each row of [first, last).
  void ToggleRows(std::size_t first, std::size_t last);

  JobController& jobs_;
  // The blocks the current command's rows lie in, as they were when the
  // current selection began: empty when there is none.
  RowSelection::Saved committed_;
};

}  // namespace quillfen
