/*
 * Shortens a path to the pixels a cell has for it before the style draws it. RowDelegate lets the
 * base class fill the option from the model, then puts the result of ElidedPath in place of column
 * 0's text.
 */
#include "ui/row_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace quillfen {

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  // Starting at the last but one character splits "/a/b/" into "/a/" and "b/". Without a slash
  // this is -1, so the folder is empty and the whole path is the name.
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);  // a folder row ends with '/'
  const QString name = path.mid(slash + 1);
  const QString folder = path.left(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name);
  const QString ellipsis(QChar(0x2026));
  if (slash >= 0 && nameWidth + metrics.horizontalAdvance(ellipsis) <= width) {
    const QString shortFolder = metrics.elidedText(folder, Qt::ElideMiddle, width - nameWidth);
    return (shortFolder.isEmpty() ? ellipsis : shortFolder) + name;
  }
  return metrics.elidedText(name, Qt::ElideMiddle, width);
}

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
