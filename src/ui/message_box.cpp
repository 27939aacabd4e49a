#include "ui/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/app_texts.h"

namespace quillfen {
namespace {

// The title bar's icon and its three buttons, as wide as common window managers draw them.
constexpr int kTitleBarControls = 4 * 32;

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
  const QString title = QString::fromUtf8(kApplicationTitle);
  QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title, text,
                  QMessageBox::Ok, parent);
  box.setEscapeButton(QMessageBox::Ok);
  // The box sizes itself to its text alone; a short text would cut the
  // caption. A spacer across its grid keeps room for the caption in a bold
  // title font beside the title bar's icon and buttons.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(title) * 5 / 4 + kTitleBarControls;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  box.exec();
}

}  // namespace quillfen
