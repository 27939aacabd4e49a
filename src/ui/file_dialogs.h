#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace quillfen {

// Makes a file dialog Qt's own, translated one (a desktop's native dialog
// speaks the desktop's language), with its dates and sizes in the program's
// Traditional Chinese whatever LANG says, and its date column wide enough
// for them. Call before the dialog is shown.
void PrepareFileDialog(QFileDialog& dialog);

// The folder browser: a folder chosen by the user, or empty when cancelled.
// It opens at `start` when that is not empty.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);

}  // namespace quillfen
