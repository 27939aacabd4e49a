#pragma once

#include <QLineEdit>
#include <string>

namespace quillfen {

// The folder field (edtDir): shows a folder as the list shows paths (a byte
// that is not UTF-8 as "\xe9", a control character escaped), yet stands for
// the folder's exact bytes.
class FolderField : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

  // Shows `folder` (raw bytes) and keeps its bytes.
  void SetFolder(const std::string& folder);

  // The folder the field stands for: the bytes last set while the text still
  // starts as it was shown (anything typed after it appended, as a subfolder
  // is), else the typed text itself, byte for byte (see PathBytes).
  std::string Folder() const;

 private:
  std::string bytes_;  // the folder last set
  QString shown_;      // how it was shown
};

}  // namespace quillfen
