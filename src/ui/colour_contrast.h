#pragma once

#include <QColor>

namespace quillfen {

// The contrast ratio of two colours as WCAG 2 defines it, from 1 (the same
// lightness) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// A grey as near to `start`'s lightness as can be while `text` on it keeps
// at least `ratio`: darker under light text, lighter under dark text.
QColor GreyBehind(const QColor& text, const QColor& start, double ratio);

}  // namespace quillfen
