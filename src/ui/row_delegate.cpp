#include "ui/row_delegate.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "ui/text_elision.h"

namespace quillfen {

void RowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != 0) return;
  // The style keeps this margin on either side of a cell's text.
  const QWidget* widget = option->widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  option->text = ElidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

}  // namespace quillfen
