/*
 * Stores a folder's raw bytes beside their shown text, so reading back need not convert that text.
 */
#include "ui/folder_field.h"

#include "ui/path_text.h"

namespace quillfen {

void FolderField::SetFolder(const std::string& folder) {
  bytes_ = folder;
  shown_ = ShownPathText(folder);
  setText(shown_);
}

std::string FolderField::Folder() const {
  const QString typed = text();
  // With "/a/" shown and "/a/b" now typed, this gives the stored bytes plus "b".
  if (!shown_.isEmpty() && typed.startsWith(shown_)) return bytes_ + PathBytes(typed.mid(shown_.size()));
  return PathBytes(typed);
}

}  // namespace quillfen
