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
  // The path part is elided in the middle so that its file name stays in view.
  const QFontMetrics metrics(label_->font());
  const int room = label_->width() - metrics.horizontalAdvance(status_.text) - kMargin;
  label_->setText(status_.text + metrics.elidedText(status_.path, Qt::ElideMiddle, std::max(0, room)));
  label_->setToolTip(status_.path);
}

}  // namespace quillfen
