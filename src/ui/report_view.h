#pragma once

#include <QTableView>

class QHeaderView;
class QKeyEvent;

namespace quillfen {

// A table set up as a report view: whole rows, no grid, no row numbers, one
// header of columns, rows of one fixed height. A tree view lays out every
// row when its model resets; this view does not, so a million rows arrive
// without stalling the window.
class ReportView : public QTableView {
  Q_OBJECT

 public:
  explicit ReportView(QWidget* parent = nullptr);

  // The column header.
  QHeaderView* header() const;

 signals:
  // Ctrl+C (the platform's copy keys) in the list. The table's own copy,
  // which takes only the current cell's text, is not done.
  void copyRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and last row, as in a list, not to the
  // first and last column of a table.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

}  // namespace quillfen
