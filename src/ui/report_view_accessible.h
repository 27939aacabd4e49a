#pragma once

#include <QItemSelection>
#include <QModelIndex>

class QAbstractItemView;

namespace quillfen {

// What assistive technology reads of the window's own widgets, installed
// once for the program (later calls do nothing):
// - the report view (ReportView) is a table as Qt's table views are: its
//   children are the column header's cells, then every row's cells, row by
//   row; each cell has its text, its selected and focused state, and its
//   column header; the table tells the rows, the columns and the selected
//   rows. Every answer costs what it names (a cell, a row, the selected
//   rows), never the list's length: cells are made when asked for and
//   answered from the model and the list's own selection.
// - the status line (StatusLine) is a status bar named by its sentence.
void InstallAccessibility();

// The number of a report view's cell among the table's children: the header
// row's cells come first.
int AccessibleChildIndex(const QModelIndex& index);

// Tells assistive technology that the current cell of `view` is now
// `current` (when the view has the focus), and that its selection changed
// (`selected` and `deselected` as the selection model told them). Each costs
// an event or two and the ranges named, never the rows.
void AnnounceCurrentCell(QAbstractItemView& view, const QModelIndex& current);
void AnnounceSelectionChange(QAbstractItemView& view, const QItemSelection& selected, const QItemSelection& deselected);

}  // namespace quillfen
