#pragma once

#include <QObject>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace quillfen {

class FolderField;

// The path (raw bytes) of the first URL dragged, when it is a local file
// URL; nothing for a drag of anything else.
std::optional<std::string> DraggedLocalPath(const QMimeData& data);

// The folder a dropped path stands for: the path itself when it names a
// folder, else the folder holding it; always with a trailing '/'.
std::string DroppedFolder(const std::string& path);

// Lets the user drop a folder, or a file meaning its folder, anywhere on
// `window` to put it in `field`. Only drags of local file URLs are taken;
// the window's line edits still take dropped text of any other kind.
class FolderDrop : public QObject {
  Q_OBJECT

 public:
  FolderDrop(QWidget& window, FolderField& field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FolderField& field_;
};

}  // namespace quillfen
