#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "ui/message_box.h"

class TestMessageBox : public QObject {
  Q_OBJECT

 private slots:
  // A box holds exactly its message, as a screen reader and a copy read it,
  // and a long path still fits on the screen, broken over lines.
  void boxesHoldExactlyTheirMessage() {
    const QString cases[] = {
        QString::fromUtf8("無法將「/tmp/資源回收筒/a.bak」丟到資源回收筒：存取被拒"),
        QString::fromUtf8("無法刪除「/home/user/") + QString(60, 'd') + "/" + QString(60, 'e') +
            QString::fromUtf8("/the-file-name.bak」：權限不足"),
        QString::fromUtf8("無法刪除「/x/") + QString(250, 'n') + QString::fromUtf8("」：權限不足"),
    };
    for (const QString& message : cases) {
      // The box ShowMessage runs, shown without its modal loop.
      const auto dialog = quillfen::MessageBoxFor(nullptr, quillfen::MessageKind::Error, message);
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
      QString shown = dialog->text();
      for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().contains(QString::fromUtf8("無法"))) shown = label->text();
      }
      const QRect box = dialog->geometry();  // the frame is the window manager's
      dialog->accept();
      QCOMPARE(shown, message);
      QVERIFY(!shown.contains(QChar(0x2060)) && !shown.contains(QChar(0x200B)));
      QVERIFY2(box.width() <= QGuiApplication::primaryScreen()->availableGeometry().width(),
               qPrintable(QString::number(box.width())));
    }
  }
};

QTEST_MAIN(TestMessageBox)
#include "message_box_test.moc"
