#include "ui/message_box.h"

#include <QMessageBox>

#include "ui/app_texts.h"

namespace quillfen {
namespace {

MessagePresenter& Presenter() {
  static MessagePresenter presenter;
  return presenter;
}

}  // namespace

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }

void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
  if (Presenter()) {
    Presenter()(parent, kind, text);
    return;
  }
  QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok, parent);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace quillfen
