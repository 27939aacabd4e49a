#pragma once

#include <QStyledItemDelegate>

namespace quillfen {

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
