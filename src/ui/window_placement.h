#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace quillfen {

// Where a window of client size `size` goes on a screen whose free area is
// `available`, with `frame` the window manager's decorations around it:
// centred, made smaller (never below `minimum`) when it does not fit, and
// with its title bar's top left always inside the area, so that it can be
// moved and its bottom edge reached. Returns the client rectangle.
QRect PlaceWindow(const QRect& available, QSize size, const QSize& minimum, const QMargins& frame);

}  // namespace quillfen
