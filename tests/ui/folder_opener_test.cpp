#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include "ui/folder_opener.h"

// The file manager's side of org.freedesktop.FileManager1, as far as the
// window uses it: what it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public slots:
  void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

class TestFolderOpener : public QObject {
  Q_OBJECT

 private slots:
  // A file is selected in its folder; so is a folder row, in the folder
  // above it, not opened itself.
  void aRowIsSelectedInTheFolderHoldingIt() {
    const struct {
      const char* path;
      const char* item;
      const char* folder;
    } cases[] = {
        {"/home/u/src/a.o", "/home/u/src/a.o", "/home/u/src/"},
        {"/home/u/src/node_modules/", "/home/u/src/node_modules", "/home/u/src/"},
        {"/top/", "/top", "/"},
        {"/odd \xff\n/__pycache__/", "/odd \xff\n/__pycache__", "/odd \xff\n/"},
        {"/", "/", "/"},
    };
    for (const auto& c : cases) {
      const quillfen::ItemInFolder shown = quillfen::ItemToShow(c.path);
      QCOMPARE(shown.item, std::string(c.item));
      QCOMPARE(shown.folder, std::string(c.folder));
    }
  }

  // Through a file manager on the session bus: the folder row itself is
  // what it is asked to select. (The test runs on a bus of its own.)
  void theFileManagerIsAskedToSelectTheFolderRow() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) QSKIP("no session bus");
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1"))) {
      QSKIP("a file manager already serves this bus");
    }
    FakeFileManager manager;
    QVERIFY(
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    quillfen::OpenContainingFolder(nullptr, "/home/u/src/node modules/");
    quillfen::OpenContainingFolder(nullptr, "/home/u/src/a.o");
    QTRY_COMPARE(manager.shown.size(), 2);
    QCOMPARE(manager.shown, (QStringList{"file:///home/u/src/node%20modules", "file:///home/u/src/a.o"}));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
  }
};

QTEST_MAIN(TestFolderOpener)
#include "folder_opener_test.moc"
