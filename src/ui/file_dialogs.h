#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace quillfen {

// Makes a file dialog Qt's own, translated one (a desktop's native dialog
// speaks the desktop's language), with its dates and sizes in the program's
// Traditional Chinese whatever LANG says, and its date column wide enough
// for them. Call before the dialog is shown.
void PrepareFileDialog(QFileDialog& dialog);

// The folder browser, ready to run: folders only, opening at `start` when
// that is not empty.
std::unique_ptr<QFileDialog> FolderDialog(QWidget* parent, const QString& title, const QString& start);
// The dialog that saves a text file: text files, where a name typed without
// a suffix gets ".txt" (before the dialog asks about replacing a file of
// that name), or all files, which add none.
std::unique_ptr<QFileDialog> TextFileSaveDialog(QWidget* parent, const QString& title);

// What a file dialog asks of the user.
struct FileDialogQuestion {
  enum class Kind { kFolder, kTextFileToSave };
  Kind kind = Kind::kFolder;
  QString title;
  QString start;  // where it opens; empty: where Qt chooses
};

// Runs FolderDialog: a folder chosen by the user, or empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
// Runs TextFileSaveDialog: the file to write, or empty when cancelled.
QString ChooseTextFileToSave(QWidget* parent, const QString& title);

// Replaces how the dialogs above are run (tests answer them instead, with a
// path or empty for a cancel); an empty function restores the real dialogs.
using FileDialogPresenter = std::function<QString(QWidget* parent, const FileDialogQuestion& question)>;
void SetFileDialogPresenter(FileDialogPresenter presenter);

}  // namespace quillfen
