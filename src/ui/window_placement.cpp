#include "ui/window_placement.h"

#include <algorithm>

namespace quillfen {

QRect PlaceWindow(const QRect& available, QSize size, const QSize& minimum, const QMargins& frame) {
  const QSize room = available.size().shrunkBy(frame);
  size = size.boundedTo(room).expandedTo(minimum);
  QRect outer(QPoint(), size.grownBy(frame));
  outer.moveCenter(available.center());
  // Too large even at its minimum: the top left stays in view, the rest spills right and down.
  const int x = std::clamp(outer.left(), available.left(), std::max(available.left(), available.right() + 1 - outer.width()));
  const int y = std::clamp(outer.top(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height()));
  return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

}  // namespace quillfen
