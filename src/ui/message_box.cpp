#include "ui/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "ui/app_title.h"

namespace quillfen {
namespace {

// The title bar's icon and its three buttons, as wide as common window managers draw them.
constexpr int kTitleBarControls = 4 * 32;

MessagePresenter& Presenter() {
  static MessagePresenter presenter;
  return presenter;
}

QuestionPresenter& Questioner() {
  static QuestionPresenter presenter;
  return presenter;
}

// The box sizes itself to its text alone; a short text would cut the caption.
// A spacer across its grid keeps room for the caption in a bold title font
// beside the title bar's icon and buttons.
void KeepRoomForCaption(QMessageBox& box, const QString& title) {
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(title) * 5 / 4 + kTitleBarControls;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

// The text can be selected and copied (a path, to paste elsewhere). Qt then
// lays it out as a document, which a box as wide as the screen allows
// breaks anywhere: a name longer than a line is shown whole, over lines.
void PrepareText(QMessageBox& box) { box.setTextInteractionFlags(Qt::TextSelectableByMouse); }

}  // namespace

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }
void SetQuestionPresenter(QuestionPresenter presenter) { Questioner() = std::move(presenter); }

std::unique_ptr<QMessageBox> MessageBoxFor(QWidget* parent, MessageKind kind, const QString& text) {
  const QString title = QString::fromUtf8(kApplicationTitle);
  auto box = std::make_unique<QMessageBox>(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                                           title, text, QMessageBox::Ok, parent);
  box->setEscapeButton(QMessageBox::Ok);
  PrepareText(*box);
  KeepRoomForCaption(*box, title);
  return box;
}

void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
  if (Presenter()) {
    Presenter()(parent, kind, text);
    return;
  }
  MessageBoxFor(parent, kind, text)->exec();
}

bool AskQuestion(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  if (Questioner()) return Questioner()(parent, text);
  const QString title = QString::fromUtf8(kApplicationTitle);
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::DestructiveRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  PrepareText(box);
  KeepRoomForCaption(box, title);
  box.exec();
  return box.clickedButton() == yesButton;
}

}  // namespace quillfen
