#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quillfen {

// What showing a row's path in its folder means: the item to select (a
// folder row without its trailing '/', so that the folder is selected, not
// entered) and the folder holding it, with its '/'.
struct ItemInFolder {
  std::string item;
  std::string folder;
};
ItemInFolder ItemToShow(const std::string& path);

// Opens the folder holding `file` (an absolute path, raw bytes; a folder
// row's ends with '/') in the desktop's file manager, with the file or
// folder selected where the file manager offers that
// (org.freedesktop.FileManager1 ShowItems over D-Bus); else, or when that
// call fails, the folder alone through the desktop's URL handler.
// Returns at once; a failure to open even the folder is shown to the user in
// an error box over `parent`.
void OpenContainingFolder(QWidget* parent, const std::string& file);

// Replaces how folders are opened (tests record the files instead); an empty
// function restores the file manager.
using FolderOpener = std::function<void(QWidget* parent, const std::string& file)>;
void SetFolderOpener(FolderOpener opener);

}  // namespace quillfen
