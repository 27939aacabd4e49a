#include "ui/colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace quillfen {
namespace {

double Channel(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) + 0.0722 * Channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor GreyBehind(const QColor& text, const QColor& start, double ratio) {
  const bool lightText = Luminance(text) > 0.5;
  int level = qGray(start.toRgb().rgb());
  // At worst black under light text or white under dark text: every text
  // colour has a contrast of at least 4.58 with one of them.
  while (ContrastRatio(QColor(level, level, level), text) < ratio && level > 0 && level < 255) {
    level += lightText ? -1 : 1;
  }
  return QColor(level, level, level);
}

}  // namespace quillfen
