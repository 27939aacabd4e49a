#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quillfen {

// Opens the folder holding `file` (an absolute path, raw bytes) in the
// desktop's file manager, with the file selected where the file manager
// offers that (org.freedesktop.FileManager1 ShowItems over D-Bus); else, or
// when that call fails, the folder alone through the desktop's URL handler.
// Returns at once; a failure to open even the folder is shown to the user in
// an error box over `parent`.
void OpenContainingFolder(QWidget* parent, const std::string& file);

// Replaces how folders are opened (tests record the files instead); an empty
// function restores the file manager.
using FolderOpener = std::function<void(QWidget* parent, const std::string& file)>;
void SetFolderOpener(FolderOpener opener);

}  // namespace quillfen
