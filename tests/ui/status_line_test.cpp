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
      line.SetStatus({.text = text, .path = path, .lead = {}});
      const QString shown = line.label()->text();
      QVERIFY2(shown.startsWith(text + "/aaa"), qPrintable(shown));
      QVERIFY2(shown.endsWith("/the-folder/"), qPrintable(shown));
      QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));  // …
      QVERIFY(metrics.horizontalAdvance(shown) <= line.label()->width());
      QCOMPARE(line.label()->toolTip(), text + path);  // the whole line
    }
    // Room enough: the path is shown whole.
    line.resize(3000, StatusLine::kHeight);
    QCOMPARE(line.label()->text(), text + path);
    line.SetStatus({.text = text, .path = {}, .lead = {}});
    QCOMPARE(line.label()->text(), text);
  }

  // However narrow the line, the text itself (the totals) stays whole: the
  // path gives way first, then the lead (what the last pass did, a notice).
  void theTotalsAreNeverCovered() {
    const QString lead = QString::fromUtf8("已將 36799 個檔案（1.2 GB）丟到資源回收筒");
    const QString text = QString::fromUtf8("共 50000 個檔案，1.6 GB　已選取 36799 個檔案，1.2 GB　1 個資料夾無法讀取，例如：");
    const QString path = QString::fromUtf8("/home/user/projects/some/deep/folder/");
    const QString gap = QString::fromUtf8("　");
    const quillfen::StatusText status{.text = text, .path = path, .lead = lead};
    QCOMPARE(status.Whole(), lead + gap + text + path);
    StatusLine line;
    const QFontMetrics metrics(line.label()->font());
    const int full = metrics.horizontalAdvance(status.Whole());
    const int bare = metrics.horizontalAdvance(text);
    const QChar dots(0x2026);
    struct Case {
      int width;
      bool leadWhole, pathWhole, leadShown;
    };
    const Case cases[] = {
        {full, true, true, true},
        {full - metrics.horizontalAdvance(path) / 2, true, false, true},  // the path's middle goes
        {bare + metrics.horizontalAdvance(lead) / 2, false, false, true},  // then the lead's end
        {bare + metrics.horizontalAdvance(dots), false, false, false},     // then the whole lead
        {bare / 2, false, false, false},                                   // and never the text
    };
    for (const Case& c : cases) {
      const QString shown = quillfen::FittedLine(status, metrics, c.width);
      const QString name = QString("width %1: %2").arg(c.width).arg(shown);
      QVERIFY2(shown.contains(text), qPrintable(name));
      QVERIFY2(shown.startsWith(lead) == c.leadWhole, qPrintable(name));
      QVERIFY2(shown.endsWith(path) == c.pathWhole, qPrintable(name));
      QVERIFY2(shown.contains(gap + text) == c.leadShown, qPrintable(name));
      if (c.leadShown) QVERIFY2(shown.startsWith(lead.left(3)), qPrintable(name));
      if (c.width >= bare + metrics.horizontalAdvance(dots)) {
        QVERIFY2(metrics.horizontalAdvance(shown) <= c.width, qPrintable(name));
      }
    }
    // In the window's line, beside 復原: the whole line is the tooltip.
    line.resize(734, StatusLine::kHeight);
    line.show();
    line.SetUndoShown(true);
    line.SetStatus(status);
    QVERIFY(line.label()->text().contains(text));
    QCOMPARE(line.label()->toolTip(), status.Whole());
  }
};

QTEST_MAIN(TestStatusLine)
#include "status_line_test.moc"
