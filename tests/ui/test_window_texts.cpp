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
        {{Kind::Restored, 2, 2048, 1, false}, "已復原 2 個檔案（2.0 KB），1 個檔案無法復原"},
    };
    for (const auto& c : cases) {
      QCOMPARE(quillfen::PassText(c.pass), QString::fromUtf8(c.text));
      const quillfen::StatusText totals = quillfen::TotalsText(4, 40, 0, 0, {}, c.pass);
      const QString expected = (*c.text ? QString::fromUtf8(c.text) + QString::fromUtf8("　") : QString()) +
                               QString::fromUtf8("共 4 個檔案，40 B　已選取 0 個檔案，0 B");
      QCOMPARE(totals.text, expected);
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

  void boxesBreakLinesBetweenPhrasesAndInsidePathsOnly() {
    const QString text = quillfen::BreakableText(QString::fromUtf8("無法將「/tmp/資源回收筒/a.bak」丟到資源回收筒：存取被拒"));
    // No break inside a run of Chinese text; a possible break after each '/'.
    QVERIFY(text.contains(QString::fromUtf8("資\u2060源\u2060回\u2060收\u2060筒")));
    QVERIFY(text.contains(QString::fromUtf8("/\u200Btmp/\u200B")));
    QString plain = text;
    plain.remove(QChar(0x2060)).remove(QChar(0x200B));
    QCOMPARE(plain, QString::fromUtf8("無法將「/tmp/資源回收筒/a.bak」丟到資源回收筒：存取被拒"));
    // A long name may break every few dozen characters, so it is shown whole.
    const QString longName = quillfen::BreakableText("/" + QString(100, QLatin1Char('x')));
    QVERIFY(longName.count(QChar(0x200B)) >= 3);
  }
};

QTEST_MAIN(TestWindowTexts)
#include "test_window_texts.moc"
