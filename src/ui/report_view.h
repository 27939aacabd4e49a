#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>
#include <functional>
#include <utility>

class QHeaderView;
class QItemSelectionModel;
class QKeyEvent;
class QMouseEvent;

namespace quillfen {

// A report view: whole rows of one height, no grid, no row numbers, one
// header of columns. Rows are placed by their number times the height, so
// the view keeps nothing per row: a model reset and a scroll cost the rows
// in sight, never the list's length (a table keeps a header section per row,
// a tree an item per row).
class ReportView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ReportView(QWidget* parent = nullptr);

  // The column header.
  QHeaderView* header() const { return header_; }
  QHeaderView* horizontalHeader() const { return header_; }
  void setColumnWidth(int column, int width);
  int columnWidth(int column) const;
  int rowHeight() const;

  // Where the view learns which rows are selected: the selection model may
  // keep no ranges that the view could ask (see ListSelection). Without it
  // no row shows selected.
  void SetRowSelected(std::function<bool(int row)> selected);

  void setModel(QAbstractItemModel* model) override;
  // The rows' selection; the column header gets one of its own that stays
  // empty. A header told the rows' selection asks it, each time it paints a
  // section, whether the columns on either side are selected whole: a walk of
  // every row. This header shows no selection, so it needs none of that.
  void setSelectionModel(QItemSelectionModel* selection) override;

  QRect visualRect(const QModelIndex& index) const override;

 public slots:
  // Deselects every row. Hides QAbstractItemView's, which does nothing when
  // the selection model holds no ranges of its own (as ListSelection does not).
  void clearSelection();

 public:
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  // Ctrl+A (the platform's select-all keys): with the list's own selection
  // model, its select-all, which leaves out the rows known not to go, as 全選
  // does; with any other, Qt's.
  void selectAll() override;

 signals:
  // Ctrl+C (the platform's copy keys) in the list. The view's own copy,
  // which takes only the current cell's text, is not done.
  void copyRequested();
  // Delete (to the trash or as the window's box says) and Shift+Delete
  // (for good, whatever the box says) in the list.
  void removeRequested(bool permanent);

 public:
  // Makes `row` the current row without changing the selection, as after
  // the list was reset: the keys then move from there.
  void PlaceCurrentRow(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Qt's commands for an extended selection, where they depend on whether
  // the pressed row is selected answered from the rows' own state.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  // Any change repaints the rows in sight: they are all that is painted.
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  // Qt tells assistive technology only that the view has the focus; a
  // reader wants the cell (see report_view_accessible.h).
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // The selected rows in sight, whole: the list may hold a million selected
  // rows, and nothing here needs more (the view starts no drags).
  QModelIndexList selectedIndexes() const override;
  // Home and End go to the first and last row, as in a list; with no current
  // row every key starts from the first row, except End, which goes to the last.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int RowCount() const;
  int ColumnCount() const;
  // The row at a height in the viewport, unclamped.
  qint64 RowAtY(int y) const;
  // The top of a row in the viewport.
  qint64 RowTop(int row) const;
  // Rows that fit whole in the viewport; at least one.
  qint64 WholeRowsShown() const;

  bool RowSelected(int row) const { return rowSelected_ && rowSelected_(row); }
  // Shift+F10 and the Menu key: the context menu at the current row.
  void RequestMenuAtCurrentRow();
  // Home or End on the row that is already current: Qt does nothing when the
  // current row does not move, but the key still means "this row alone" (or,
  // with Shift, "up to this row").
  void SelectCurrentRowAgain(QKeyEvent* event);
  // The first and last rows in sight, or an empty range.
  std::pair<qint64, qint64> RowsInSight(const QRect& area) const;

  std::function<bool(int row)> rowSelected_;
  // The row a mouse press landed on, and what a Ctrl+press made of its
  // toggle (select or deselect, by that row's state): a Ctrl+drag from it
  // does the same to every row it reaches. NoUpdate once the button is up.
  QPersistentModelIndex pressedIndex_;
  mutable QItemSelectionModel::SelectionFlags ctrlDragCommand_ = QItemSelectionModel::NoUpdate;
  QHeaderView* header_;
  QItemSelectionModel* headerSelection_ = nullptr;  // empty, for the column header only
  bool layingOut_ = false;                          // updateGeometries changes the margins, which lays out again
};

}  // namespace quillfen
