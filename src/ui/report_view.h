#pragma once

#include <QTableView>

class QHeaderView;
class QItemSelectionModel;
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

  // The rows' selection; the column header gets one of its own that stays
  // empty. A header told the rows' selection asks it, each time it paints a
  // section, whether the columns on either side are selected whole: a walk of
  // every row. This header shows no selection, so it needs none of that.
  void setSelectionModel(QItemSelectionModel* selection) override;

 signals:
  // Ctrl+C (the platform's copy keys) in the list. The table's own copy,
  // which takes only the current cell's text, is not done.
  void copyRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and last row, as in a list, not to the
  // first and last column of a table.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  QItemSelectionModel* headerSelection_ = nullptr;  // empty, for the column header only
};

}  // namespace quillfen
