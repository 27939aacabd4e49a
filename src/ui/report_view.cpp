#include "ui/report_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace quillfen {

ReportView::ReportView(QWidget* parent) : QTableView(parent) {
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The list is one tab stop: Tab leaves it and never moves the current row
  // or the selection.
  setTabKeyNavigation(false);
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QHeaderView* ReportView::header() const { return horizontalHeader(); }

void ReportView::setSelectionModel(QItemSelectionModel* selection) {
  QTableView::setSelectionModel(selection);
  if (selection == nullptr || model() == nullptr) return;
  if (headerSelection_ == nullptr || headerSelection_->model() != model()) {
    delete headerSelection_;
    headerSelection_ = new QItemSelectionModel(model(), this);
  }
  horizontalHeader()->setSelectionModel(headerSelection_);
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    event->accept();
    emit copyRequested();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex ReportView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
  return QTableView::moveCursor(action, modifiers);
}

}  // namespace quillfen
