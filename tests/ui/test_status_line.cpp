#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ui/status_line.h"

using quillfen::StatusLine;

class TestStatusLine : public QObject {
  Q_OBJECT

 private slots:
  void theTextTakesTheRoomTheButtonsLeave() {
    StatusLine line;
    line.resize(734, StatusLine::kHeight);
    line.show();  // a hidden widget is told of its new size only once shown
    QCOMPARE(line.label()->geometry(), QRect(4, 0, 726, 22));
    QCOMPARE(line.stopButton()->geometry(), QRect(652, 1, 80, 20));
    QCOMPARE(line.undoButton()->geometry(), line.stopButton()->geometry());
    line.SetStopShown(true);
    QCOMPARE(line.label()->geometry(), QRect(4, 0, 644, 22));
    line.SetStopShown(false);
    line.SetUndoShown(true);
    QCOMPARE(line.label()->geometry(), QRect(4, 0, 644, 22));
    // The buttons stay at the right end as the line widens.
    line.resize(900, StatusLine::kHeight);
    QCOMPARE(line.undoButton()->geometry(), QRect(818, 1, 80, 20));
    QCOMPARE(line.label()->geometry(), QRect(4, 0, 810, 22));
    line.SetUndoShown(false);
    QCOMPARE(line.label()->geometry(), QRect(4, 0, 892, 22));
  }

  void aLongPathLosesItsMiddleAndIsWholeInTheTooltip() {
    StatusLine line;
    line.resize(734, StatusLine::kHeight);
    line.show();  // a hidden widget is told of its new size only once shown
    const QString text = QString::fromUtf8("搜尋中：已讀取 3 個資料夾，找到 0 個檔案，0 B　");
    const QString path = "/" + QString(40, 'a') + "/" + QString(40, 'b') + "/" + QString(40, 'c') + "/the-folder/";
    const QFontMetrics metrics(line.label()->font());
    for (const bool stopShown : {false, true}) {
      line.SetStopShown(stopShown);
      line.SetStatus({text, path});
      const QString shown = line.label()->text();
      QVERIFY2(shown.startsWith(text + "/aaa"), qPrintable(shown));
      QVERIFY2(shown.endsWith("/the-folder/"), qPrintable(shown));
      QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));  // …
      QVERIFY(metrics.horizontalAdvance(shown) <= line.label()->width());
      QCOMPARE(line.label()->toolTip(), path);
    }
    // Room enough: the path is shown whole; no path: no tooltip.
    line.resize(3000, StatusLine::kHeight);
    QCOMPARE(line.label()->text(), text + path);
    line.SetStatus({text, {}});
    QCOMPARE(line.label()->text(), text);
    QVERIFY(line.label()->toolTip().isEmpty());
  }
};

QTEST_MAIN(TestStatusLine)
#include "test_status_line.moc"
