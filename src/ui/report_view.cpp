/*
 * Shows a model's rows at one common height under a QHeaderView. The vertical scroll bar's value
 * is the number of the top row; RowAtY and RowTop convert between rows and viewport pixels, and
 * painting, hit tests and selection rectangles rest on them. Whether a row is selected is asked
 * through RowSelected, while changes go as commands to the selection model, whose selectionChanged
 * brings the repaint. Mouse commands are settled in selectionCommand and keys in keyPressEvent and
 * moveCursor. updateGeometries keeps the header and the scroll ranges in step with the columns,
 * the rows and the viewport's size.
 */
#include "ui/report_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <algorithm>
#include <climits>

#include "ui/list_selection.h"
#include "ui/report_view_accessible.h"

namespace quillfen {

ReportView::ReportView(QWidget* parent) : QAbstractItemView(parent), header_(new QHeaderView(Qt::Horizontal, this)) {
  InstallAccessibility();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The list is one tab stop: Tab leaves it and never moves the current row
  // or the selection.
  setTabKeyNavigation(false);
  header_->setHighlightSections(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header_->setFocusPolicy(Qt::NoFocus);
  connect(header_, &QHeaderView::sectionResized, this, [this] {
    // A new width changes the horizontal range and shifts the columns after it, so both the layout
    // and the cells are stale.
    updateGeometries();
    viewport()->update();
  });
  connect(header_, &QHeaderView::sectionCountChanged, this, [this] { updateGeometries(); });
}

void ReportView::setColumnWidth(int column, int width) { header_->resizeSection(column, width); }

int ReportView::columnWidth(int column) const { return header_->sectionSize(column); }

// One height for the whole list lets a row's place be found by a single multiplication or
// division, however many rows there are.
int ReportView::rowHeight() const { return fontMetrics().height() + 4; }

int ReportView::RowCount() const { return model() == nullptr ? 0 : model()->rowCount(rootIndex()); }

int ReportView::ColumnCount() const { return model() == nullptr ? 0 : model()->columnCount(rootIndex()); }

// The vertical scroll bar counts rows, not pixels: the list scrolls by whole
// rows, so the top row is never cut in half by the header, and the last one
// shows whole at the end.
qint64 ReportView::RowAtY(int y) const {
  // With rows of 20 pixels and the bar at 100, y = 45 gives 2045 / 20, row 102. The sum is 64-bit
  // because a long list's height in pixels can pass INT_MAX. A negative position is caught apart,
  // since division rounds toward zero and would make it row 0.
  const qint64 at = qint64{y} + qint64{verticalScrollBar()->value()} * rowHeight();
  return at < 0 ? -1 : at / rowHeight();
}

// The inverse of RowAtY: with the bar at 100 and 20-pixel rows, row 102 starts at 40. Rows above
// the viewport give negative values.
qint64 ReportView::RowTop(int row) const { return (qint64{row} - verticalScrollBar()->value()) * rowHeight(); }

// A row cut off at the bottom does not count. The minimum of 1 keeps paging and scrolling working
// in a viewport lower than one row.
qint64 ReportView::WholeRowsShown() const { return std::max<qint64>(1, viewport()->height() / rowHeight()); }

void ReportView::SetRowSelected(std::function<bool(int row)> selected) {
  rowSelected_ = std::move(selected);
  // The new function may answer differently for rows already on screen.
  viewport()->update();
}

void ReportView::setModel(QAbstractItemModel* model) {
  // The header needs the model first: the base call installs a selection model, which comes
  // through setSelectionModel below, and Qt refuses a header selection model whose model is not
  // the header's own.
  header_->setModel(model);
  QAbstractItemView::setModel(model);
}

void ReportView::setSelectionModel(QItemSelectionModel* selection) {
  QAbstractItemView::setSelectionModel(selection);
  if (selection == nullptr || model() == nullptr) return;
  // The header gets a plain selection model of its own, so what it selects never reaches the rows.
  // It is made anew only when the view's model has changed.
  if (headerSelection_ == nullptr || headerSelection_->model() != model()) {
    delete headerSelection_;
    headerSelection_ = new QItemSelectionModel(model(), this);
  }
  header_->setSelectionModel(headerSelection_);
}

void ReportView::clearSelection() {
  // Sent as a command because ListSelection acts on select, while its inherited clearSelection
  // does nothing.
  if (selectionModel() != nullptr) selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
}

QRect ReportView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
  const qint64 top = RowTop(index.row());
  // QRect holds int coordinates; half the range leaves room to add the height. With 20-pixel rows
  // this cuts off about 53 million rows from the top.
  if (top < INT_MIN / 2 || top > INT_MAX / 2) return {};  // far out of sight
  return {header_->sectionViewportPosition(index.column()), static_cast<int>(top), header_->sectionSize(index.column()),
          rowHeight()};
}

void ReportView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model()) return;
  const qint64 row = index.row();
  const qint64 shown = WholeRowsShown();
  const qint64 now = verticalScrollBar()->value();
  qint64 to = now;
  switch (hint) {
    case PositionAtTop:
      to = row;
      break;
    case PositionAtBottom:
      // Makes `row` the last whole row: with 10 shown, row 25 gives 16, and rows 16 to 25 are in
      // sight.
      to = row - shown + 1;
      break;
    case PositionAtCenter:
      to = row - shown / 2;
      break;
    case EnsureVisible:
      // Moves as little as needed: with 10 rows shown from row 5, rows 5 to 14 leave the bar alone
      // and row 15 moves it to 6.
      if (row < now) {
        to = row;
      } else if (row >= now + shown) {
        to = row - shown + 1;
      }
      break;
  }
  // The target can be negative, as for row 2 placed at the bottom. The scroll bar itself holds the
  // value to its upper end.
  verticalScrollBar()->setValue(static_cast<int>(std::clamp<qint64>(to, 0, INT_MAX)));
  // The column too, as far as it fits.
  const int left = header_->sectionPosition(index.column());
  const int width = header_->sectionSize(index.column());
  const int across = horizontalOffset();
  if (left < across) {
    horizontalScrollBar()->setValue(left);
  } else if (left + width > across + viewport()->width()) {
    // The smaller value favours the column's left edge when it is wider than the viewport: left
    // 100, width 500 and viewport 300 give min(100, 300) = 100.
    horizontalScrollBar()->setValue(std::min(left, left + width - viewport()->width()));
  }
}

QModelIndex ReportView::indexAt(const QPoint& point) const {
  const qint64 row = RowAtY(point.y());
  const int column = header_->logicalIndexAt(point.x());
  // A point below the last row or beside the last column belongs to no cell and gives an invalid
  // index.
  if (row < 0 || row >= RowCount() || column < 0) return {};
  return model()->index(static_cast<int>(row), column, rootIndex());
}

void ReportView::selectAll() {
  if (auto* ours = qobject_cast<ListSelection*>(selectionModel())) {
    ours->SelectAll();
  } else {
    QAbstractItemView::selectAll();
  }
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    event->accept();
    emit copyRequested();
    return;
  }
  // Without the keypad flag, the keypad's Delete counts as the plain key.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Delete && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    event->accept();
    // A held key is still accepted but asks only once, so repeats neither ask again nor reach the
    // base class.
    if (!event->isAutoRepeat()) emit removeRequested(modifiers == Qt::ShiftModifier);
    return;
  }
  if ((event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
      (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
    event->accept();
    RequestMenuAtCurrentRow();
    return;
  }
  const bool homeOrEnd = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
  // Qt sends no selection command when a key leaves the current index where it was, as Home does
  // on the first row. Remembering the index lets that case be found and the row selected after
  // all.
  const QPersistentModelIndex before = currentIndex();
  QAbstractItemView::keyPressEvent(event);
  if (homeOrEnd && before.isValid() && currentIndex() == before) SelectCurrentRowAgain(event);
}

void ReportView::SelectCurrentRowAgain(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (selectionModel() == nullptr || selectionMode() != ExtendedSelection) return;
  const QItemSelectionModel::SelectionFlags command = selectionCommand(current, event);
  if (command == QItemSelectionModel::NoUpdate) return;  // Ctrl moves the current row only
  // Spans the first to the last column, since the selection works by whole rows.
  const QItemSelection row(model()->index(current.row(), 0, rootIndex()),
                           model()->index(current.row(), ColumnCount() - 1, rootIndex()));
  if (command.testFlag(QItemSelectionModel::Current)) {
    // Shift: the range from the anchor already ends here; a row left out of
    // it (the anchor is this row, or it was deselected since) joins it.
    if (!RowSelected(current.row())) selectionModel()->select(row, QItemSelectionModel::Select);
    return;
  }
  selectionModel()->select(row, command);
}

void ReportView::PlaceCurrentRow(int row) {
  if (selectionModel() == nullptr || row < 0 || row >= RowCount()) return;
  // NoUpdate moves the current row and leaves the selection as it is.
  selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), QItemSelectionModel::NoUpdate);
}

void ReportView::RequestMenuAtCurrentRow() {
  if (contextMenuPolicy() != Qt::CustomContextMenu) return;
  QModelIndex current = currentIndex();
  // Without a current row the menu opens at the first row, and in an empty list at the viewport's
  // corner.
  if (!current.isValid() && RowCount() > 0) current = model()->index(0, 0, rootIndex());
  QPoint at(0, 0);
  if (current.isValid()) {
    // Must come before visualRect, whose answer depends on the scroll bars.
    scrollTo(current);
    const QRect row = visualRect(model()->index(current.row(), 0, rootIndex()));
    // In viewport coordinates, one row height in from the left: a 20-pixel row at top 40 gives
    // (20, 59). The maximum keeps the point inside when the first column is scrolled off to the
    // left.
    at = QPoint(std::max(0, row.left()) + row.height(), row.bottom());  // the row stays readable
  }
  emit customContextMenuRequested(at);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  // Kept for the release: selectionCommand takes it as a click only when it ends on the same
  // index.
  pressedIndex_ = indexAt(event->position().toPoint());
  QAbstractItemView::mousePressEvent(event);
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  // Ends the Ctrl drag, so that a later drag cannot take over its command.
  ctrlDragCommand_ = QItemSelectionModel::NoUpdate;
  QAbstractItemView::mouseReleaseEvent(event);
}

QItemSelectionModel::SelectionFlags ReportView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  // Qt decides these cases by asking the selection model whether the row is
  // selected, which ours cannot answer; the rows' own state answers here,
  // and every other case is Qt's.
  QItemSelectionModel::SelectionFlags command = QAbstractItemView::selectionCommand(index, event);
  if (selectionMode() != ExtendedSelection || event == nullptr || !index.isValid()) return command;
  const auto type = event->type();
  // Keys and other events keep Qt's command; past this point the cast to QMouseEvent holds.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove) {
    return command;
  }
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  const bool shift = mouse->modifiers().testFlag(Qt::ShiftModifier);
  const bool control = mouse->modifiers().testFlag(Qt::ControlModifier);
  const bool right = mouse->button() == Qt::RightButton;
  const auto toggleAs = [&command](QItemSelectionModel::SelectionFlags as) {
    // Only the Toggle bit is swapped; the other flags, such as Rows and Current, stay as Qt chose
    // them.
    command &= ~QItemSelectionModel::SelectionFlags(QItemSelectionModel::Toggle);
    return command | as;
  };
  switch (type) {
    case QEvent::MouseButtonPress:
      // A press on a selected row keeps the selection (for the context menu,
      // or until the release shows it was a click).
      if (!shift && !control && RowSelected(index.row())) return QItemSelectionModel::NoUpdate;
      if (command.testFlag(QItemSelectionModel::Toggle)) {
        // The pressed row decides for the whole drag: starting on a selected row deselects what
        // the drag covers, starting on an unselected one selects it. Toggling instead would flip a
        // mixed range row by row.
        ctrlDragCommand_ = RowSelected(index.row()) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
        return toggleAs(ctrlDragCommand_);
      }
      return command;
    case QEvent::MouseButtonRelease:
      // The click on a selected row: it alone stays selected.
      if (index == pressedIndex_ && RowSelected(index.row()) && state() != DragSelectingState && !shift && !control &&
          !right) {
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
      }
      return command;
    default:
      // Applies only while a Ctrl press is being dragged; other moves keep Qt's command.
      if (ctrlDragCommand_ != QItemSelectionModel::NoUpdate && command.testFlag(QItemSelectionModel::Toggle)) {
        return toggleAs(ctrlDragCommand_);
      }
      return command;
  }
}

void ReportView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  // The whole viewport, not the given ranges: they are those the command named, and a command that
  // also clears changes rows outside them.
  viewport()->update();
  AnnounceSelectionChange(*this, selected, deselected);
}

void ReportView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  viewport()->update();  // the focus frame spans the row, not the cell Qt repaints
  AnnounceCurrentCell(*this, current);
}

std::pair<qint64, qint64> ReportView::RowsInSight(const QRect& area) const {
  // Includes rows only partly in the area. An empty list gives 0 and -1, so loops from first to
  // last do not run.
  return {std::max<qint64>(RowAtY(area.top()), 0), std::min<qint64>(RowAtY(area.bottom()), RowCount() - 1)};
}

QModelIndexList ReportView::selectedIndexes() const {
  QModelIndexList indexes;
  if (model() == nullptr) return indexes;
  const int columns = ColumnCount();
  // Only rows in sight are returned, so the cost stays that of one screen however many rows are
  // selected. Code that needs the whole selection must read it from the list.
  const auto [first, last] = RowsInSight(viewport()->rect());
  for (qint64 row = first; row <= last; ++row) {
    if (!RowSelected(static_cast<int>(row))) continue;
    for (int column = 0; column < columns; ++column) {
      indexes.append(model()->index(static_cast<int>(row), column, rootIndex()));
    }
  }
  return indexes;
}

QModelIndex ReportView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = RowCount();
  const int columns = ColumnCount();
  if (rows == 0 || columns == 0) return {};
  const QModelIndex current = currentIndex();
  // With no current cell, End starts at the last row and the other actions at the first.
  if (!current.isValid()) return model()->index(action == MoveEnd ? rows - 1 : 0, 0, rootIndex());
  int row = current.row();
  int column = current.column();
  const int page = static_cast<int>(WholeRowsShown());
  switch (action) {
    case MoveUp:
      --row;
      break;
    case MoveDown:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = rows - 1;
      break;
    case MoveLeft:
    case MovePrevious:
      --column;
      break;
    case MoveRight:
    case MoveNext:
      ++column;
      break;
  }
  // Moves stop at the edges: a page of 10 up from row 3 gives -7 and lands on row 0, and Left in
  // the first column stays there instead of going to the row above.
  return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1), rootIndex());
}

int ReportView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int ReportView::verticalOffset() const {
  // In pixels, unlike the scroll bar's value, because Qt adds it to mouse positions. It stops at
  // INT_MAX; RowAtY and RowTop do their own 64-bit arithmetic instead.
  return static_cast<int>(std::min<qint64>(qint64{verticalScrollBar()->value()} * rowHeight(), INT_MAX));
}

bool ReportView::isIndexHidden(const QModelIndex&) const { return false; }

void ReportView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const int rows = RowCount();
  const int columns = ColumnCount();
  if (rows == 0 || columns == 0 || selectionModel() == nullptr) return;
  // Whole rows from the rectangle's top to its bottom, which may lie far
  // outside the viewport (a Shift range from a row scrolled away).
  const QRect area = rect.normalized();
  // RowAtY can answer -1 or a row past the end, so both ends are held to rows that exist before
  // indexes are made.
  const auto first = static_cast<int>(std::clamp<qint64>(RowAtY(area.top()), 0, rows - 1));
  const auto last = static_cast<int>(std::clamp<qint64>(RowAtY(area.bottom()), 0, rows - 1));
  const QItemSelection rows_(model()->index(first, 0, rootIndex()), model()->index(last, columns - 1, rootIndex()));
  selectionModel()->select(rows_, command);
}

QRegion ReportView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect shown = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    // Cut to one pixel beyond the viewport, which keeps the casts below in range: in a viewport
    // 400 high, a range of a million rows from the top becomes -1 to 401.
    const qint64 top = std::max<qint64>(RowTop(range.top()), -1);
    const qint64 bottom = std::min<qint64>(RowTop(range.bottom()) + rowHeight(), shown.height() + 1);
    if (bottom <= 0 || top >= shown.height()) continue;
    region += QRect(0, static_cast<int>(top), shown.width(), static_cast<int>(bottom - top));
  }
  return region;
}

void ReportView::paintEvent(QPaintEvent* event) {
  QAbstractItemModel* rows = model();
  if (rows == nullptr) return;
  const int count = RowCount();
  const int columns = ColumnCount();
  if (count == 0 || columns == 0) return;
  QPainter painter(viewport());
  const QRect area = event->rect();
  // Only rows touching the exposed area are visited, so painting does not slow down with the
  // list's length.
  const auto [first, last] = RowsInSight(area);
  QStyleOptionViewItem base;
  initViewItemOption(&base);
  const QModelIndex current = currentIndex();
  for (qint64 row = first; row <= last; ++row) {
    const bool selected = RowSelected(static_cast<int>(row));
    QRect whole;
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = rows->index(static_cast<int>(row), column, rootIndex());
      // A fresh copy for each cell, so one cell's state and palette do not carry over to the next.
      QStyleOptionViewItem option = base;
      option.rect = visualRect(index);
      whole |= option.rect;
      // Skipped only after its rectangle has joined `whole`, since the focus frame needs the row's
      // full width even when a few cells are repainted.
      if (!option.rect.intersects(area)) continue;
      if (selected) option.state |= QStyle::State_Selected;
      if ((base.state & QStyle::State_Enabled) != 0) {
        // A disabled item takes the disabled colours, and an enabled one the inactive colours
        // while the window is not active. In a disabled view the option keeps the group it came
        // with.
        QPalette::ColorGroup group = (index.flags() & Qt::ItemIsEnabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !isActiveWindow()) group = QPalette::Inactive;
        option.palette.setCurrentColorGroup(group);
      }
      itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    // The focus frame goes round the whole current row, not one cell of it.
    if (hasFocus() && current.isValid() && current.row() == row && !whole.isEmpty()) {
      QStyleOptionFocusRect frame;
      frame.initFrom(this);
      frame.rect = whole.adjusted(0, 0, -1, -1);
      frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
      frame.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
  }
}

void ReportView::updateGeometries() {
  // Setting the margins or the scroll ranges can resize the viewport, which calls this method
  // again; the flag stops that recursion.
  if (layingOut_) return;
  layingOut_ = true;
  const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
  setViewportMargins(0, headerHeight, 0, 0);
  // Read after the margins are set: the header goes into the strip they free above the viewport.
  const QRect shown = viewport()->geometry();
  header_->setGeometry(shown.left(), shown.top() - headerHeight, shown.width(), headerHeight);
  const qint64 wholeRows = WholeRowsShown();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(static_cast<int>(wholeRows));
  // With 100 rows and 10 shown whole the bar ends at 90, which puts rows 90 to 99 in sight; a list
  // that fits gets no range.
  verticalScrollBar()->setRange(0, static_cast<int>(std::max<qint64>(RowCount() - wholeRows, 0)));
  horizontalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setPageStep(shown.width());
  horizontalScrollBar()->setRange(0, std::max(0, header_->length() - shown.width()));
  // After setRange, which may have pulled the scroll value back.
  header_->setOffset(horizontalOffset());
  layingOut_ = false;
  QAbstractItemView::updateGeometries();
}

void ReportView::scrollContentsBy(int dx, int dy) {
  header_->setOffset(horizontalOffset());
  // `dy` counts rows here, as the scroll bar does: going from 5 to 7 gives -2, which moves the
  // picture up 40 pixels with 20-pixel rows.
  viewport()->scroll(dx, static_cast<int>(std::clamp<qint64>(qint64{dy} * rowHeight(), INT_MIN, INT_MAX)));
}

}  // namespace quillfen
