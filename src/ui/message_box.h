#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quillfen {

enum class MessageKind {
  Plain,  // a program's own notice: no icon, one OK
  Error,  // an error box: stop icon, one OK
};

// Shows a modal box captioned with the application title and waits for OK.
void ShowMessage(QWidget* parent, MessageKind kind, const QString& text);

// Replaces how boxes are shown (tests record them instead); an empty
// function restores the real boxes.
using MessagePresenter = std::function<void(QWidget* parent, MessageKind kind, const QString& text)>;
void SetMessagePresenter(MessagePresenter presenter);

}  // namespace quillfen
