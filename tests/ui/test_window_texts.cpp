#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "ui/message_box.h"
#include "ui/status_messages.h"
#include "ui/window_placement.h"

using quillfen::PassSummary;

class TestWindowTexts : public QObject {
  Q_OBJECT

 private slots:
  void whatAPassDidReadsInTheStatusLine() {
    using Kind = PassSummary::Kind;
    const struct {
      PassSummary pass;
      const char* text;
    } cases[] = {
        {{Kind::None, 0, 0, 0, false}, ""},
        {{Kind::Trashed, 3, 5120, 0, false}, "已將 3 個檔案（5.0 KB）丟到資源回收筒"},
        {{Kind::Deleted, 1, 10, 0, true}, "已永久刪除 1 個檔案（10 B）（已停止）"},
        {{Kind::Restored, 2, 2048, 1, false}, "已復原 2 個檔案（2.0 KB），1 個檔案無法復原，仍留在資源回收筒中"},
    };
    for (const auto& c : cases) {
      QCOMPARE(quillfen::PassText(c.pass), QString::fromUtf8(c.text));
      const quillfen::StatusText totals = quillfen::TotalsText(4, 40, 0, 0, {}, c.pass);
      const QString expected = (*c.text ? QString::fromUtf8(c.text) + QString::fromUtf8("　") : QString()) +
                               QString::fromUtf8("共 4 個檔案，40 B　已選取 0 個檔案，0 B");
      QCOMPARE(totals.Whole(), expected);
    }
  }

  void theWindowIsPlacedInsideTheFreeArea() {
    const QMargins frame(4, 32, 4, 4);
    const QSize minimum(734, 210);
    const struct {
      QRect area;
      QSize size;
      QRect client;
    } cases[] = {
        // Room to spare: centred, as laid out.
        {{0, 0, 1920, 1040}, {734, 554}, {589 + 4, 225 + 32, 734, 554}},
        // 1366 × 768 scaled 1.5 times, a panel at the top: smaller, and all of it in view.
        {{0, 27, 910, 485}, {734, 554}, {84 + 4, 27 + 32, 734, 485 - 36}},
        // Smaller than the minimum allows: the title bar's top left stays in the area.
        {{100, 50, 600, 180}, {734, 554}, {100 + 4, 50 + 32, 734, 210}},
    };
    for (const auto& c : cases) {
      const QRect client = quillfen::PlaceWindow(c.area, c.size, minimum, frame);
      QCOMPARE(client, c.client);
      if (client.size().grownBy(frame).height() <= c.area.height()) {
        QVERIFY(c.area.contains(client.marginsAdded(frame)));
      }
    }
  }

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

QTEST_MAIN(TestWindowTexts)
#include "test_window_texts.moc"
