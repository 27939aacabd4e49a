/*
 * Lets screen readers and other assistive technology read a ReportView as a table and a StatusLine
 * as a status bar. Once InstallAccessibility has run, Qt asks MakeAccessible for the interface of
 * such a widget, and the table makes cells and header cells as they are asked for by number. Cells
 * keep only a row, a column and a weak pointer to the view, and take their answers from the model
 * and the selection at the time of the question. The table keeps the ids of the children it made,
 * while Qt's cache holds the interfaces themselves. The two Announce functions send Qt events that
 * name a cell by its child number, so AccessibleChildIndex and the table's child() must keep the
 * same numbering.
 */
#include "ui/report_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <optional>

#include "core/result_list.h"
#include "ui/list_selection.h"
#include "ui/report_view.h"
#include "ui/status_line.h"

namespace quillfen {
namespace {

// Without a model the count is 0, so the bounds checks built on it fail before anything reaches
// through the null model.
int Rows(const QAbstractItemView& view) {
  return view.model() == nullptr ? 0 : view.model()->rowCount(view.rootIndex());
}

int Columns(const QAbstractItemView& view) {
  return view.model() == nullptr ? 0 : view.model()->columnCount(view.rootIndex());
}

// The list's selection when the view's selection model is the list's own
// (which keeps no ranges to ask); nothing for a plain selection model.
const ResultList* SelectedList(const QAbstractItemView& view) {
  // The cast gives null both for a selection model of another class and for a view that has none,
  // so callers still have to check the view's own pointer before falling back to it.
  const auto* selection = qobject_cast<const ListSelection*>(view.selectionModel());
  return selection == nullptr ? nullptr : &selection->List();
}

bool RowSelected(const QAbstractItemView& view, int row) {
  if (const ResultList* list = SelectedList(view)) {
    // The row is held against the list's own size, and the sign is tested before the cast, so
    // Selected is asked only about rows the list has.
    return row >= 0 && static_cast<std::size_t>(row) < list->size() && list->Selected(static_cast<std::size_t>(row));
  }
  return view.selectionModel() != nullptr && view.selectionModel()->isRowSelected(row, view.rootIndex());
}

// Where a widget's rectangle lies on the screen.
QRect OnScreen(const QWidget& widget, QRect rect) {
  // A null rectangle stays null. Translated, it would still have no size but would claim a place
  // at the widget's corner.
  if (rect.isNull()) return {};
  return rect.translated(widget.mapToGlobal(QPoint(0, 0)));
}

class ReportTable;

// A child of the table that is no widget (a cell, a header cell): it has
// no children and no object of its own, and its parent is the view's
// table. It holds the view weakly, as the table may go first.
class ReportViewPart : public QAccessibleInterface {
 public:
  explicit ReportViewPart(ReportView* view) : view_(view) {}

  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_.isNull() ? nullptr : view_->window()->windowHandle(); }
  // Qt caches one interface per widget, so while the table is registered this returns that same
  // table. The table's indexOfChild relies on it when it compares a child's parent with itself.
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QPointer<ReportView> view_;
};

// One cell of the table: a row and a column of the view's model, answered
// afresh from the model and the list at each question.
class ReportCell final : public ReportViewPart, public QAccessibleTableCellInterface {
 public:
  ReportCell(ReportView* view, int row, int column) : ReportViewPart(view), row_(row), column_(column) {}

  // Checked against the present counts, as a reader may keep a cell after the model has shrunk: a
  // cell for row 7 is invalid once only 5 rows are left. The other methods test this before they
  // call Index().
  bool isValid() const override { return !view_.isNull() && row_ < Rows(*view_) && column_ < Columns(*view_); }

  QString text(QAccessible::Text kind) const override {
    if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Description)) return {};
    // The name is what the cell displays and the description is its tooltip. Other kinds of text
    // come back empty.
    const int role = kind == QAccessible::Name ? Qt::DisplayRole : Qt::ToolTipRole;
    return Index().data(role).toString();
  }

  QRect rect() const override {
    if (!isValid()) return {};
    // visualRect answers in the viewport's coordinates, so the viewport is what gets mapped to the
    // screen; mapping from the view itself would be off by the header and the frame.
    return OnScreen(*view_->viewport(), view_->visualRect(Index()));
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      // Returns at once, because everything below needs a live view and an index from its model.
      return state;
    }
    const QRect shown = view_->visualRect(Index());
    // A row cut off by the viewport's edge still intersects it and counts as visible; only a cell
    // wholly outside is marked offscreen.
    if (!view_->isVisible() || !shown.intersects(view_->viewport()->rect())) {
      state.invisible = true;
      state.offscreen = true;
    }
    if (!view_->isEnabled()) state.disabled = true;
    state.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
    state.selected = RowSelected(*view_, row_);
    state.focusable = true;
    // Focus belongs to the one current cell, though selection covers its whole row. The table's
    // focusChild goes by the same two conditions.
    state.focused = view_->hasFocus() && view_->currentIndex() == Index();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The result is a bare void pointer, so the cast to the exact interface has to come first: the
    // two base classes lie at different addresses within the object.
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return isValid() && RowSelected(*view_, row_); }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // Needs isValid() to have been checked by the caller, since both the view and its model are used
  // without a test.
  QModelIndex Index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }

  const int row_;
  const int column_;
};

// A cell of the column header: the column's caption.
class ReportHeaderCell final : public ReportViewPart {
 public:
  ReportHeaderCell(ReportView* view, int column) : ReportViewPart(view), column_(column) {}

  int column() const { return column_; }

  bool isValid() const override { return !view_.isNull() && column_ < Columns(*view_); }
  QString text(QAccessible::Text kind) const override {
    if (!isValid() || kind != QAccessible::Name) return {};
    return view_->model()->headerData(column_, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QHeaderView& header = *view_->header();
    // The header takes the model's column number and gives its place on screen, with scrolling and
    // any reordering of sections already counted in.
    return OnScreen(header,
                    QRect(header.sectionViewportPosition(column_), 0, header.sectionSize(column_), header.height()));
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override {
    QAccessible::State state;
    // Unlike ReportCell, this does not return early, so the next condition tests isValid() again
    // before it touches the view.
    if (!isValid()) state.invalid = true;
    // A section the window hides (Modified, where it does not fit) is there but unseen.
    if (isValid() && (!view_->isVisible() || view_->header()->isHidden() || view_->header()->isSectionHidden(column_)))
      state.invisible = true;
    return state;
  }

 private:
  const int column_;
};

// The view as a table. Its children are numbered row by row, the header's
// row first: child (row + 1) * columns + column is a cell. Each child is made
// when first asked for and kept (by its number) until the rows change at a
// reset, so a reader that walks the rows in sight makes only those.
class ReportTable final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ReportTable(ReportView* view) : QAccessibleWidget(view, QAccessible::Table) {}
  // The children are registered in Qt's cache and do not go with the table by themselves, so they
  // are released here.
  ~ReportTable() override { Forget(); }

  // The cast holds because MakeAccessible builds a ReportTable only for an object whose class is,
  // or derives from, ReportView.
  ReportView* view() const { return static_cast<ReportView*>(object()); }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const auto mode = view()->selectionMode();
    state.multiSelectable = mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection;
    state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
    return state;
  }

  int childCount() const override {
    // Counted in 64 bits, with one extra row for the header: 500,000,000 rows of 5 columns make
    // 2,500,000,005 children, which an int cannot hold, so the answer stops at INT_MAX. With no
    // columns there are no children, not even a header row.
    const qint64 count = (qint64{Rows(*view())} + 1) * Columns(*view());
    return static_cast<int>(std::min<qint64>(count, INT_MAX));
  }

  QAccessibleInterface* child(int index) const override {
    const int columns = Columns(*view());
    if (index < 0 || index >= childCount() || columns == 0) return nullptr;
    if (const auto known = children_.constFind(index); known != children_.constEnd()) {
      // The id may outlive its interface in Qt's cache. The lookup then gives null, and a new
      // child is made whose id replaces the old one.
      if (QAccessibleInterface* made = QAccessible::accessibleInterface(*known)) return made;
    }
    // With 4 columns, child 9 is row 9 / 4 - 1 = 1, column 9 % 4 = 1. Child 2 gives row -1, column
    // 2: the third header cell.
    const int row = index / columns - 1;
    const int column = index % columns;
    QAccessibleInterface* made = row < 0 ? static_cast<QAccessibleInterface*>(new ReportHeaderCell(view(), column))
                                         : new ReportCell(view(), row, column);
    // Registering hands the interface to Qt's cache, which returns the id kept here. Forget later
    // deletes the child through that id.
    children_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    const int columns = Columns(*view());
    if (const auto* header = dynamic_cast<const ReportHeaderCell*>(child)) {
      // The header row comes first, so a header cell's number is simply its column. The parent
      // check turns away cells that belong to another view's table.
      return header->isValid() && header->parent() == this ? header->column() : -1;
    }
    if (const auto* cell = dynamic_cast<const ReportCell*>(child)) {
      if (!cell->isValid() || cell->parent() != this) return -1;
      // The inverse of the division in child(), and the same sum as in AccessibleChildIndex.
      const qint64 index = (qint64{cell->rowIndex()} + 1) * columns + cell->columnIndex();
      return index > INT_MAX ? -1 : static_cast<int>(index);
    }
    return -1;
  }

  // Takes screen coordinates. The header is tried first because it lies outside the viewport,
  // where indexAt looks for rows. To the right of the last section logicalIndexAt gives -1, which
  // means no child.
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint global(x, y);
    const QHeaderView& header = *view()->header();
    const QPoint inHeader = header.mapFromGlobal(global);
    if (header.isVisible() && header.rect().contains(inHeader)) {
      const int column = header.logicalIndexAt(inHeader.x());
      return column < 0 ? nullptr : child(column);
    }
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
    return index.isValid() ? child(AccessibleChildIndex(index)) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid()) return nullptr;
    return child(AccessibleChildIndex(current));
  }

  // QAccessibleTableInterface
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // With no model the row count is 0 and no row passes, so the model used on the next line is
    // not null.
    if (row < 0 || column < 0 || row >= Rows(*view()) || column >= Columns(*view())) return nullptr;
    return child(AccessibleChildIndex(view()->model()->index(row, column, view()->rootIndex())));
  }
  int rowCount() const override { return Rows(*view()); }
  int columnCount() const override { return Columns(*view()); }
  QString columnDescription(int column) const override {
    if (view()->model() == nullptr) return {};
    return view()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QString rowDescription(int) const override { return {}; }

  // Whole rows are selected: a column counts as selected when every row is,
  // as Qt's selection model says of rows selected whole.
  int selectedRowCount() const override {
    if (const ResultList* list = SelectedList(*view())) {
      // The list's count is used directly, without gathering the selected rows.
      return static_cast<int>(std::min<std::size_t>(list->SelectedCount(), INT_MAX));
    }
    return view()->selectionModel() == nullptr ? 0 : int(view()->selectionModel()->selectedRows().size());
  }
  // Selection goes by whole rows, so column 0 answers for all of them: either each column is
  // selected or none is.
  int selectedColumnCount() const override { return isColumnSelected(0) ? columnCount() : 0; }
  int selectedCellCount() const override {
    return static_cast<int>(std::min<qint64>(qint64{selectedRowCount()} * columnCount(), INT_MAX));
  }
  bool isRowSelected(int row) const override { return RowSelected(*view(), row); }
  bool isColumnSelected(int column) const override {
    const int rows = rowCount();
    // The test for rows > 0 keeps an empty table, where 0 selected equals 0 rows, from counting as
    // wholly selected.
    return column >= 0 && column < columnCount() && rows > 0 && selectedRowCount() == rows;
  }
  // The selected rows, found a run at a time in the list's selection.
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (const ResultList* list = SelectedList(*view())) {
      const RowSelection& selection = list->Selection();
      rows.reserve(static_cast<qsizetype>(std::min<std::size_t>(list->SelectedCount(), INT_MAX)));
      const std::size_t end = std::min<std::size_t>(list->size(), INT_MAX);
      // Jumps from run to run, so the unselected gaps are not walked row by row here. With rows 2,
      // 3, 4 and 9 selected, the first run starts at 2 and ends before 5; the search from 5 finds
      // 9, and the search from 10 finds nothing.
      for (std::optional<std::size_t> start = list->FirstSelected(); start && *start < end;
           start = list->FirstSelected(selection.RunEnd(*start))) {
        const std::size_t runEnd = std::min(selection.RunEnd(*start), end);
        for (std::size_t row = *start; row < runEnd; ++row) rows.append(static_cast<int>(row));
      }
      return rows;
    }
    if (view()->selectionModel() == nullptr) return rows;
    for (const QModelIndex& index : view()->selectionModel()->selectedRows()) rows.append(index.row());
    return rows;
  }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    if (isColumnSelected(0)) {
      for (int column = 0; column < columnCount(); ++column) columns.append(column);
    }
    return columns;
  }
  // Each cell is made and registered through cellAt: 1,000 selected rows of 5 columns leave 5,000
  // children in the table until Forget runs.
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    const int columns = columnCount();
    for (const int row : selectedRows()) {
      for (int column = 0; column < columns; ++column) cells.append(cellAt(row, column));
    }
    return cells;
  }
  bool selectRow(int row) override { return ChangeRow(row, QItemSelectionModel::Select); }
  bool unselectRow(int row) override { return ChangeRow(row, QItemSelectionModel::Deselect); }
  bool selectColumn(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Qt calls this when a table model change event is sent for the view. Interfaces handed out
  // before are deleted here, so a pointer to a child must not be kept across it.
  void modelChange(QAccessibleTableModelChangeEvent*) override {
    // The view's model only ever resets: every row may be another now.
    Forget();
  }

 private:
  bool ChangeRow(int row, QItemSelectionModel::SelectionFlag change) {
    QItemSelectionModel* selection = view()->selectionModel();
    if (selection == nullptr || view()->selectionMode() == QAbstractItemView::NoSelection || row < 0 ||
        row >= rowCount()) {
      return false;
    }
    // The index names only column 0; the Rows flag widens the change to the whole row. There is no
    // Clear flag, so other rows keep their selection.
    selection->select(view()->model()->index(row, 0, view()->rootIndex()), change | QItemSelectionModel::Rows);
    return true;
  }

  // Releases the interfaces from Qt's cache before dropping the ids, since the ids are the table's
  // only hold on them.
  void Forget() const {
    for (const QAccessible::Id id : std::as_const(children_)) QAccessible::deleteAccessibleInterface(id);
    children_.clear();
  }

  // The children made so far, by number: what readers asked for.
  mutable QHash<int, QAccessible::Id> children_;
};

QList<QAccessibleInterface*> ReportCell::columnHeaderCells() const {
  QAccessibleInterface* table = parent();
  if (!isValid() || table == nullptr) return {};
  // The header row is numbered first, so the child at the bare column number is this column's
  // header cell.
  return {table->child(column_)};
}

// The status line: a status bar whose name is the sentence it shows, and
// whose description is the whole path part of it.
class StatusBar final : public QAccessibleWidget {
 public:
  explicit StatusBar(StatusLine* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

  QString text(QAccessible::Text kind) const override {
    // The texts are read from the label at each question, so they follow what the line shows at
    // that moment.
    const QLabel* label = static_cast<StatusLine*>(object())->label();
    if (kind == QAccessible::Name) return label->text();
    if (kind == QAccessible::Description) return label->toolTip();
    return QAccessibleWidget::text(kind);
  }
};

// Qt passes the object's own class name first and then those of its base classes until a factory
// answers, so a class derived from ReportView gets this table as well. Null leaves the object to
// other factories.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String(ReportView::staticMetaObject.className())) {
    return new ReportTable(static_cast<ReportView*>(object));
  }
  if (className == QLatin1String(StatusLine::staticMetaObject.className())) {
    return new StatusBar(static_cast<StatusLine*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The initializer of a static local runs once, so calling this again installs nothing more. It
  // should run before the first interface for these widgets is asked for, because Qt keeps the one
  // it has already made.
  static const bool installed = [] {
    QAccessible::installFactory(MakeAccessible);
    return true;
  }();
  static_cast<void>(installed);
}

int AccessibleChildIndex(const QModelIndex& index) {
  if (!index.isValid()) return -1;
  // With 4 columns, row 2, column 1 is child (2 + 1) * 4 + 1 = 13, which child() turns back into
  // row 13 / 4 - 1 = 2, column 13 % 4 = 1. The sum is done in 64 bits, and a number too large for
  // an int becomes -1.
  const qint64 child = (qint64{index.row()} + 1) * index.model()->columnCount(index.parent()) + index.column();
  return child > INT_MAX ? -1 : static_cast<int>(child);
}

void AnnounceCurrentCell(QAbstractItemView& view, const QModelIndex& current) {
  // Nothing is sent while no assistive technology is listening, nor when the view lacks the focus:
  // a focus event would then draw the reader away from the widget that has it.
  if (!QAccessible::isActive() || !current.isValid() || !view.hasFocus()) return;
  QAccessibleEvent event(&view, QAccessible::Focus);
  event.setChild(AccessibleChildIndex(current));
  QAccessible::updateAccessibility(&event);
}

void AnnounceSelectionChange(QAbstractItemView& view, const QItemSelection& selected,
                             const QItemSelection& deselected) {
  if (!QAccessible::isActive()) return;
  // One event stands for the whole change, however many rows it touched, rather than one event per
  // row.
  QAccessibleEvent within(&view, QAccessible::SelectionWithin);
  QAccessible::updateAccessibility(&within);
  // The current cell's own state, which a reader says of the row it is on,
  // when the change named its row (a change that names none may be any row).
  const QModelIndex current = view.currentIndex();
  if (!current.isValid()) return;
  const auto names = [row = current.row()](const QItemSelection& ranges) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [row](const QItemSelectionRange& range) { return range.top() <= row && row <= range.bottom(); });
  };
  // With the current row at 5 and a change that names rows 10 to 20, nothing more is sent. When
  // both selections are empty the change may have touched the current row, so its state is
  // announced anyway.
  if (!(selected.isEmpty() && deselected.isEmpty()) && !names(selected) && !names(deselected)) return;
  QAccessible::State changed;
  // This marks which state changed, not its new value: the flag is set for a deselection too, and
  // the reader learns the outcome by asking the cell for its state.
  changed.selected = true;
  QAccessibleStateChangeEvent state(&view, changed);
  state.setChild(AccessibleChildIndex(current));
  QAccessible::updateAccessibility(&state);
}

}  // namespace quillfen
