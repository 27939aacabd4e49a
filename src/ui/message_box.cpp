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
// A name part of a path longer than this may break anywhere within it.
constexpr int kLongestUnbroken = 32;

constexpr QChar kWordJoiner(0x2060);    // no line break here
constexpr QChar kZeroWidthSpace(0x200B);  // a line break may fall here

MessagePresenter& Presenter() {
  static MessagePresenter presenter;
  return presenter;
}

QuestionPresenter& Questioner() {
  static QuestionPresenter presenter;
  return presenter;
}

// Han, kana and the fullwidth forms: scripts whose text has no spaces, where
// the line breaker would otherwise break between any two characters.
bool IsIdeographic(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
         (u >= 0xF900 && u <= 0xFAFF);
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

}  // namespace

QString BreakableText(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  int unbroken = 0;  // characters since the last place a path may break
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool joinToNext = i + 1 < text.size() && IsIdeographic(c) && IsIdeographic(text[i + 1]);
    out += c;
    if (c == QLatin1Char('/') || c.isSpace()) {
      unbroken = 0;
      if (c == QLatin1Char('/')) out += kZeroWidthSpace;
      continue;
    }
    if (joinToNext) {
      out += kWordJoiner;
      continue;
    }
    if (!IsIdeographic(c) && ++unbroken >= kLongestUnbroken) {
      out += kZeroWidthSpace;
      unbroken = 0;
    }
  }
  return out;
}

void SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }
void SetQuestionPresenter(QuestionPresenter presenter) { Questioner() = std::move(presenter); }

void ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
  if (Presenter()) {
    Presenter()(parent, kind, text);
    return;
  }
  const QString title = QString::fromUtf8(kApplicationTitle);
  QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title,
                  BreakableText(text), QMessageBox::Ok, parent);
  box.setEscapeButton(QMessageBox::Ok);
  KeepRoomForCaption(box, title);
  box.exec();
}

bool AskQuestion(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
  if (Questioner()) return Questioner()(parent, text);
  const QString title = QString::fromUtf8(kApplicationTitle);
  QMessageBox box(QMessageBox::Question, title, BreakableText(text), QMessageBox::NoButton, parent);
  QPushButton* yesButton = box.addButton(yes, QMessageBox::DestructiveRole);
  QPushButton* noButton = box.addButton(no, QMessageBox::RejectRole);
  box.setDefaultButton(noButton);
  box.setEscapeButton(noButton);
  KeepRoomForCaption(box, title);
  box.exec();
  return box.clickedButton() == yesButton;
}

}  // namespace quillfen
