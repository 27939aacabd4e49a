#include "ui/folder_opener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "actions/shown_name.h"
#include "ui/message_box.h"
#include "ui/path_export.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

FolderOpener& Opener() {
  static FolderOpener opener;
  return opener;
}

// The D-Bus call waits no longer than this for a file manager to start.
constexpr int kShowItemsTimeoutMs = 10'000;

void OpenFolderUrl(QPointer<QWidget> parent, const std::string& file) {
  const std::string folder = ItemToShow(file).folder;
  const std::string uri = FileUri(folder);
  if (QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray(uri.data(), qsizetype(uri.size()))))) return;
  // Neither a file manager answered on the bus nor could the desktop's URL
  // handler be started: there is nothing here that opens folders.
  const std::string text = "找不到可以開啟資料夾的檔案管理員，無法開啟「" + ShownName(folder) + "」";
  ShowMessage(parent.data(), MessageKind::Error, PathText(text));
}

void ShowInFileManager(QWidget* parent, const std::string& file) {
  QPointer<QWidget> owner(parent);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    OpenFolderUrl(owner, file);
    return;
  }
  // A file manager that is not running yet is started by the bus; one that
  // is not installed answers with an error, and the folder opens instead.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The URI is ASCII: percent-encoding keeps every byte of the path.
  call << QStringList{QString::fromLatin1(FileUri(ItemToShow(file).item))} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [owner, file](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    if (done->isError()) OpenFolderUrl(owner, file);
  });
}

}  // namespace

ItemInFolder ItemToShow(const std::string& path) {
  std::string item = path;
  // The root has no folder above it: it is shown itself.
  if (item.size() > 1 && item.back() == '/') item.pop_back();
  std::string folder(ContainingFolder(item));
  if (folder.empty()) folder = item;
  return {.item = std::move(item), .folder = std::move(folder)};
}

void OpenContainingFolder(QWidget* parent, const std::string& file) {
  if (Opener()) {
    Opener()(parent, file);
    return;
  }
  ShowInFileManager(parent, file);
}

void SetFolderOpener(FolderOpener opener) { Opener() = std::move(opener); }

}  // namespace quillfen
