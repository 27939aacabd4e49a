#include "ui/status_line.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace quillfen {
namespace {

constexpr int kButtonWidth = 80;
constexpr int kMargin = 4;  // at the left end, and between the sentence and a button

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setVisible(false);
  return button;
}

}  // namespace

QString FittedLine(const StatusText& status, const QFontMetrics& metrics, int width) {
  const QString whole = status.Whole();
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  const QString gap = QString::fromUtf8("　");
  const int textWidth = metrics.horizontalAdvance(status.text);
  const int leadWidth = status.lead.isEmpty() ? 0 : metrics.horizontalAdvance(status.lead + gap);
  // The path gives way first, down to its ellipsis.
  QString path = status.path;
  if (!path.isEmpty()) {
    path = metrics.elidedText(path, Qt::ElideMiddle, std::max(0, width - leadWidth - textWidth));
    if (path.isEmpty()) path = QString(QChar(0x2026));
  }
  const int rest = width - textWidth - metrics.horizontalAdvance(path);
  if (status.lead.isEmpty()) return status.text + path;
  // Then the lead, from its end; the text itself, the totals, never.
  const QString lead = metrics.elidedText(status.lead, Qt::ElideRight, std::max(0, rest - metrics.horizontalAdvance(gap)));
  if (lead.isEmpty()) return status.text + path;
  return lead + gap + status.text + path;
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("lblStatus"));
  label_->setTextFormat(Qt::PlainText);
  stop_ = Button(this, "btnStop", "停止(&T)");
  undo_ = Button(this, "btnUndo", "復原(&Z)");
  LayOut();
}

void StatusLine::SetStatus(const StatusText& status) {
  status_ = status;
  LayOut();
}

void StatusLine::SetStopShown(bool shown) {
  stop_->setVisible(shown);
  LayOut();
}

void StatusLine::SetUndoShown(bool shown) {
  undo_->setVisible(shown);
  LayOut();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  LayOut();
  QWidget::resizeEvent(event);
}

void StatusLine::LayOut() {
  // Both buttons take the same place: at most one of them is shown at a time.
  const QRect button(width() - kButtonWidth - 2, 1, kButtonWidth, kHeight - 2);
  stop_->setGeometry(button);
  undo_->setGeometry(button);
  // Hidden, not merely unseen: the line is laid out before the window first shows.
  const bool buttonShown = !stop_->isHidden() || !undo_->isHidden();
  const int right = buttonShown ? button.left() - kMargin : width() - kMargin;
  label_->setGeometry(kMargin, 0, std::max(0, right - kMargin), kHeight);
  label_->setText(FittedLine(status_, QFontMetrics(label_->font()), label_->width() - kMargin));
  label_->setToolTip(status_.Whole());
}

}  // namespace quillfen
