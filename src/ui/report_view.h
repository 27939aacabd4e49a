#pragma once

#include <QAbstractItemView>

class QHeaderView;
class QItemSelectionModel;
class QKeyEvent;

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

  void setModel(QAbstractItemModel* model) override;
  // The rows' selection; the column header gets one of its own that stays
  // empty. A header told the rows' selection asks it, each time it paints a
  // section, whether the columns on either side are selected whole: a walk of
  // every row. This header shows no selection, so it needs none of that.
  void setSelectionModel(QItemSelectionModel* selection) override;

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

 signals:
  // Ctrl+C (the platform's copy keys) in the list. The view's own copy,
  // which takes only the current cell's text, is not done.
  void copyRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and last row, as in a list.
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

  QHeaderView* header_;
  QItemSelectionModel* headerSelection_ = nullptr;  // empty, for the column header only
  bool layingOut_ = false;  // updateGeometries changes the margins, which lays out again
};

}  // namespace quillfen
