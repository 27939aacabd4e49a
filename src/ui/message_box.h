#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace quillfen {

enum class MessageKind {
  Plain,  // a program's own notice: no icon, one OK
  Error,  // an error box: stop icon, one OK
};

// Shows a modal box captioned with the application title and waits for OK.
// The box holds exactly `text`: Qt breaks its lines after a '/' and between
// Chinese characters, and a name too long for any line anywhere, so a long
// path is shown whole without characters of our own in it.
void ShowMessage(QWidget* parent, MessageKind kind, const QString& text);
// The box ShowMessage runs, ready to run.
std::unique_ptr<QMessageBox> MessageBoxFor(QWidget* parent, MessageKind kind, const QString& text);

// Replaces how boxes are shown (tests record them instead); an empty
// function restores the real boxes.
using MessagePresenter = std::function<void(QWidget* parent, MessageKind kind, const QString& text)>;
void SetMessagePresenter(MessagePresenter presenter);

// Asks a question in a modal box captioned with the application title, with
// two buttons: `yes` and `no`. `no` is the default and the Escape button, so
// only a deliberate choice says yes. True when `yes` was chosen.
bool AskQuestion(QWidget* parent, const QString& text, const QString& yes, const QString& no);

// Replaces how questions are asked (tests answer them instead); an empty
// function restores the real boxes.
using QuestionPresenter = std::function<bool(QWidget* parent, const QString& text)>;
void SetQuestionPresenter(QuestionPresenter presenter);

}  // namespace quillfen
