#include "ui/folder_drop.h"

#include "ui/folder_field.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "core/start_folder.h"
#include "ui/folder_field.h"
#include "ui/path_export.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

// A drop only reads the name: the source must never take it for a move and
// delete its file.
bool TakeAsCopy(QDropEvent& event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event.possibleActions() & action) {
      event.setDropAction(action);
      event.accept();
      return true;
    }
  }
  event.ignore();
  return false;
}

}  // namespace

std::optional<std::string> DraggedLocalPath(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty()) return std::nullopt;
  const QUrl& url = urls.front();
  const QString host = url.host();
  if (url.scheme() != QLatin1String("file") || !(host.isEmpty() || host == QLatin1String("localhost"))) {
    return std::nullopt;
  }
  // Decoded from the encoded form, not through QString: a name that is not
  // UTF-8 keeps its bytes.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!path.startsWith('/')) return std::nullopt;
  return path.toStdString();
}

std::string DroppedFolder(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return WithTrailingSeparator(path);
  return std::string(ContainingFolder(path));
}

FolderDrop::FolderDrop(QWidget& window, FolderField& field) : QObject(&window), field_(field) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
  // Line edits take drops themselves; a dropped file URL is meant for the window.
  for (QLineEdit* edit : window.findChildren<QLineEdit*>()) edit->installEventFilter(this);
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData() == nullptr || !DraggedLocalPath(*drag->mimeData())) break;
      TakeAsCopy(*drag);
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData() == nullptr) break;
      const std::optional<std::string> path = DraggedLocalPath(*drop->mimeData());
      if (!path) break;
      if (TakeAsCopy(*drop)) field_.SetFolder(DroppedFolder(*path));
      return true;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillfen
