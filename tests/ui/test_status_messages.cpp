#include <QtTest>

#include "ui/status_messages.h"

using quillfen::SearchSummary;
using quillfen::TotalsText;

class TestStatusMessages : public QObject {
  Q_OBJECT

 private slots:
  void totalsSayWhenTheSearchedFolderWasInTheTrash() {
    const QString reason = QString::fromUtf8("搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
    SearchSummary search;
    QVERIFY(!TotalsText(0, 0, 0, 0, search).text.contains(reason));
    search.startInTrash = true;
    const quillfen::StatusText totals = TotalsText(0, 0, 0, 0, search);
    QVERIFY2(totals.text.endsWith(QString::fromUtf8("　") + reason), qPrintable(totals.text));
    QVERIFY(totals.text.startsWith(QString::fromUtf8("共 0 個檔案")));
    QVERIFY(totals.path.isEmpty());
  }

  void aFailedSearchSaysOnlyThatItFailedAndWhy() {
    SearchSummary search;
    search.unreadable = 2;
    search.firstUnreadable = "/x/locked/";
    search.stopped = true;
    search.failure = "記憶體不足";
    const quillfen::StatusText status = TotalsText(0, 0, 0, 0, search);
    QCOMPARE(status.text, QString::fromUtf8("搜尋失敗：記憶體不足"));
    QVERIFY(status.path.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestStatusMessages)
#include "test_status_messages.moc"
