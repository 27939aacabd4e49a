#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QtTest>

#include "ui/text_elision.h"
#include "ui/window_font.h"

namespace {

const QChar kEllipsis(0x2026);

bool AtGraphemeBoundary(const QString& text, qsizetype at) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(at);
  return finder.isAtBoundary();
}

}  // namespace

class TestTextElision : public QObject {
  Q_OBJECT

 private slots:
  // At every width, what is kept is a start and an end of the text cut
  // between graphemes (never inside a surrogate pair or before a combining
  // mark), and it fits.
  void cutsFallBetweenGraphemesAndFit() {
    const QFontMetrics metrics(quillfen::WindowFont());
    const QString texts[] = {
        QString::fromUtf8("已將 36799 個檔案（1.2 GB）丟到資源回收筒（已停止）"),
        QString::fromUtf8("😀😁😂🤣😃😄😅😆😉😊😋😎"),   // each a surrogate pair
        QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"),  // a letter and its accent
        QString::fromUtf8("/home/u/😀/e\u0301t\u0301\u00e9/名稱.txt"),
    };
    for (const QString& text : texts) {
      const int full = metrics.horizontalAdvance(text);
      QCOMPARE(quillfen::ElideMiddle(text, metrics, full), text);
      QCOMPARE(quillfen::ElideEnd(text, metrics, full), text);
      for (int width = 0; width < full; width += 3) {
        const QString name = QString("%1 at %2").arg(text).arg(width);
        for (const bool middle : {true, false}) {
          const QString cut =
              middle ? quillfen::ElideMiddle(text, metrics, width) : quillfen::ElideEnd(text, metrics, width);
          const qsizetype dots = cut.indexOf(kEllipsis);
          QVERIFY2(dots >= 0 && cut.count(kEllipsis) == 1, qPrintable(name + ": " + cut));
          const QString front = cut.left(dots);
          const QString back = cut.mid(dots + 1);
          QVERIFY2(text.startsWith(front) && AtGraphemeBoundary(text, front.size()), qPrintable(name + ": " + cut));
          QVERIFY2(text.endsWith(back) && AtGraphemeBoundary(text, text.size() - back.size()),
                   qPrintable(name + ": " + cut));
          if (!middle) QVERIFY2(back.isEmpty(), qPrintable(name + ": " + cut));
          QVERIFY2(cut == kEllipsis || metrics.horizontalAdvance(cut) <= width, qPrintable(name + ": " + cut));
        }
      }
    }
  }

  // A path keeps the name it ends in while the name fits; a name too long
  // on its own leaves the folder's start a third of the width.
  void aPathKeepsItsNameAndWhereItLies() {
    const QFontMetrics metrics(quillfen::WindowFont());
    const QString folder = QString::fromUtf8("/home/someone/projects/深處的資料夾/build/");
    const QString shortName = QString::fromUtf8("名稱.o");
    const QString longName = QString(120, 'n') + ".o";
    const int width = 300;
    const QString kept = quillfen::ElidedPath(folder + shortName, metrics, width);
    QVERIFY2(kept.startsWith("/home/") && kept.endsWith("/" + shortName) && kept.count(kEllipsis) == 1,
             qPrintable(kept));
    const QString folderRow = quillfen::ElidedPath(folder + longName + "/", metrics, width);
    QVERIFY2(folderRow.startsWith("/home/") && folderRow.endsWith("nn.o/") && folderRow.count(kEllipsis) == 2,
             qPrintable(folderRow));
    QVERIFY(metrics.horizontalAdvance(folderRow.left(folderRow.indexOf("/nn") + 1)) <= width / 3);
    for (const QString& shown : {kept, folderRow}) QVERIFY(metrics.horizontalAdvance(shown) <= width);
    // Too narrow for a part of each: one ellipsis.
    const QString narrow = quillfen::ElidedPath(folder + longName, metrics, 20);
    QVERIFY2(narrow.count(kEllipsis) == 1, qPrintable(narrow));
  }
};

QTEST_MAIN(TestTextElision)
#include "text_elision_test.moc"
