#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ui/status_line.h"
#include "ui/status_messages.h"
#include "ui/text_elision.h"
#include "ui/window_font.h"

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
    const QString text =
        QString::fromUtf8("共 50000 個檔案，1.6 GB　已選取 36799 個檔案，1.2 GB　1 個資料夾無法讀取，例如：");
    const QString path = QString::fromUtf8("/home/user/projects/some/deep/folder/");
    const QString gap = QString::fromUtf8("　");
    const auto u8 = [](const char* text) { return QString::fromUtf8(text); };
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
        {full - metrics.horizontalAdvance(path) - metrics.horizontalAdvance(u8("資源回收")), false, false,
         true},                                                         // then the lead's words
        {bare + metrics.horizontalAdvance(dots), false, false, false},  // then the whole lead
        {bare / 2, false, false, false},                                // the text's end last of all
    };
    for (const Case& c : cases) {
      const QString shown = quillfen::FittedLine(status, metrics, c.width);
      const QString name = QString("width %1: %2").arg(c.width).arg(shown);
      QVERIFY2(metrics.horizontalAdvance(shown) <= c.width, qPrintable(name));
      if (c.width < bare) {
        QVERIFY2(shown.endsWith(dots) && text.startsWith(shown.chopped(1)), qPrintable(name));
        continue;
      }
      QVERIFY2(shown.contains(text), qPrintable(name));
      QVERIFY2(shown.startsWith(lead) == c.leadWhole, qPrintable(name));
      QVERIFY2(shown.endsWith(path) == c.pathWhole, qPrintable(name));
      QVERIFY2(shown.contains(gap + text) == c.leadShown, qPrintable(name));
      // A lead that gives way keeps its numbers.
      if (c.leadShown) QVERIFY2(shown.contains(u8(" 36799 ")) && shown.contains(u8("（1.2 GB）")), qPrintable(name));
    }
    // In the window's line, beside 復原: the whole line is the tooltip.
    line.resize(734, StatusLine::kHeight);
    line.show();
    line.SetUndoShown(true);
    line.SetStatus(status);
    QVERIFY(line.label()->text().contains(text));
    QCOMPARE(line.label()->toolTip(), status.Whole());
  }

  // The window's own line at the default width, with the texts it really
  // shows and numbers as large as real trees give: what was done, how much,
  // and how it ended stay in view; the whole line is the tooltip and the
  // accessible description.
  void whatMattersStaysInViewAtTheDefaultWidth() {
    using Kind = quillfen::PassSummary::Kind;
    const auto u = [](const char* text) { return QString::fromUtf8(text); };
    const quillfen::SearchSummary searched{};
    const quillfen::PassSummary stopped{.kind = Kind::Trashed, .files = 36799, .bytes = 1'288'490'189, .stopped = true};
    const quillfen::PassSummary offered{.kind = Kind::Offered, .files = 1341, .bytes = 987'654'321, .folders = 12};
    quillfen::StatusText exported = quillfen::TotalsText(50000, 1'717'986'918, 0, 0, searched, {}, 0, 0);
    exported.lead = quillfen::ExportedText(
        50000, u("/home/someone/projects/a-rather-long-folder/with/more/folders/in/it/found-list.txt"));
    const std::string deep = "/home/someone/src/monorepo/packages/web-frontend/node_modules/.pnpm/" +
                             std::string(40, 'x') + "/node_modules/the-folder-being-read/";
    struct Case {
      const char* what;
      quillfen::StatusText status;
      bool stopShown, undoShown;
      QStringList inView;
    };
    const Case cases[] = {
        {"a stopped pass",
         quillfen::TotalsText(86799, 2'040'109'465, 50000, 751'619'276, searched, stopped, 0, 0),
         false,
         true,
         {u("已將 36799 個檔案（1.2 GB）丟"), u("（已停止）"), u("共 86799 個檔案"), u("已選取 50000 個檔案")}},
        {"a pass's summary and the list's figure",  // which gives way to the summary
         quillfen::TotalsText(86799, 2'040'109'465, 50000, 751'619'276, searched, stopped, 0, 0, 0, std::nullopt,
                              1'900'000'000),
         false,
         true,
         {u("已將 36799 個檔案（1.2 GB）丟"), u("（已停止）"), u("共 86799 個檔案，1.9 GB　已選取 50000 個檔案")}},
        {"the list's figure without a pass",
         quillfen::TotalsText(86799, 2'040'109'465, 50000, 751'619'276, searched, {}, 0, 0, 0, 700'000'000,
                              1'900'000'000),
         false,
         false,
         {u("共 86799 個檔案，1.9 GB，可釋放 1.8 GB　已選取 50000 個檔案，716.8 MB，可釋放 667.6 MB")}},
        {"after a restart",
         quillfen::TotalsText(0, 0, 0, 0, searched, offered, 0, 0),
         false,
         true,
         {u("上次丟到"), u("1341 個檔案與 12 個資料夾"), u("可以復原"), u("共 0 個檔案")}},
        {"after an export",
         exported,
         false,
         false,
         {u("已匯出 50000 列至「"), u("/found-list.txt」"), u("共 50000 個檔案"), u("已選取 0 個檔案")}},
        {"searching",
         quillfen::SearchProgressText({.foldersRead = 123456,
                                       .unreadable = 0,
                                       .filesFound = 7890,
                                       .bytesFound = 3'221'225'472,
                                       .currentFolder = deep,
                                       .filesInFolders = 456789}),
         true,
         false,
         {u("搜尋中："), u("123456 個資料夾"), u("7890 個"), u("3.0 GB"), u("456789 個"), u("the-folder-being-read/")}},
    };
    for (const Case& c : cases) {
      StatusLine line;
      line.setFont(quillfen::WindowFont());
      line.resize(734, StatusLine::kHeight);  // the window's width at its default size
      line.show();
      line.SetStopShown(c.stopShown);
      line.SetUndoShown(c.undoShown);
      line.SetStatus(c.status);
      const QString shown = line.label()->text();
      const QString name = QString("%1: %2").arg(c.what, shown);
      for (const QString& part : c.inView) QVERIFY2(shown.contains(part), qPrintable(name + " lacks " + part));
      QVERIFY2(QFontMetrics(line.label()->font()).horizontalAdvance(shown) <= line.label()->width(), qPrintable(name));
      QCOMPARE(line.label()->toolTip(), c.status.Whole());
      QCOMPARE(line.label()->accessibleDescription(), c.status.Whole());
    }
  }
};

QTEST_MAIN(TestStatusLine)
#include "status_line_test.moc"
