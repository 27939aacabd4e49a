#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

namespace quillfen {

// A path cut to `width` pixels: the folder part loses its middle first, so
// the file name stays whole; only a name too long on its own loses its middle.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

// How the list draws a cell: the File Name column's paths elided by
// ElidedPath to the room the style leaves for text.
class RowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quillfen
