/*
 * Paints the icon with vector shapes at whatever pixel size is asked for, and gathers three such
 * renderings into one QIcon. Later shapes cover earlier ones, so the tile comes first, then the
 * feather, its shaft and the specks.
 */
#include "ui/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillfen {

QImage DrawAppIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels; this also leaves the corners outside the rounded tile
  // see-through.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 48.0, size / 48.0);  // drawn on a 48-unit grid

  QLinearGradient tile(0, 0, 0, 48);
  tile.setColorAt(0, QColor(0x14, 0x8f, 0x86));
  tile.setColorAt(1, QColor(0x0b, 0x5e, 0x58));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);

  // The feather: a leaf shape along the diagonal, with its shaft.
  QPainterPath feather;
  feather.moveTo(11, 38);
  feather.cubicTo(14, 22, 24, 10, 40, 7);
  feather.cubicTo(37, 20, 28, 32, 11, 38);
  painter.setBrush(QColor(0xfa, 0xfa, 0xf5));
  painter.drawPath(feather);
  // Small sizes get a thicker shaft: at 16 pixels 2.4 units come to 0.8 pixel, where 1.6 would be
  // about 0.5.
  painter.setPen(QPen(QColor(0x0b, 0x5e, 0x58), size >= 32 ? 1.6 : 2.4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(8, 41), QPointF(33, 15));

  // Specks being swept off.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf5, 0xa5, 0x24));
  painter.drawEllipse(QPointF(31, 39), 3.2, 3.2);
  painter.drawEllipse(QPointF(39, 34), 2.6, 2.6);
  if (size >= 32) painter.drawEllipse(QPointF(39, 42), 2.0, 2.0);
  return image;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
  return icon;
}

}  // namespace quillfen
