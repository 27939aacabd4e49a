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
// The dialog that saves the list, in the form its file type names: the
// lines of bytes and paths (".txt", the first), NUL-terminated paths
// (".nul") or JSON lines (".jsonl"), where a name typed without a suffix
// gets the type's (before the dialog asks about replacing a file of that
// name) and picking another type changes the suffix of the name offered;
// or all files, which add none. It opens at `start`: a folder and the name
// it offers there.
std::unique_ptr<QFileDialog> ListSaveDialog(QWidget* parent, const QString& title, const QString& start);

// What a file dialog asks of the user.
struct FileDialogQuestion {
  enum class Kind { kFolder, kListToSave };
  Kind kind = Kind::kFolder;
  QString title;
  QString start;  // where it opens (a saved list's: its folder and the name offered); empty: where Qt chooses
};

// Runs FolderDialog: a folder chosen by the user, or empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);
// Runs ListSaveDialog: the file to write, or empty when cancelled.
QString ChooseListFileToSave(QWidget* parent, const QString& title, const QString& start);

// Replaces how the dialogs above are run (tests answer them instead, with a
// path or empty for a cancel); an empty function restores the real dialogs.
using FileDialogPresenter = std::function<QString(QWidget* parent, const FileDialogQuestion& question)>;
void SetFileDialogPresenter(FileDialogPresenter presenter);

}  // namespace quillfen
