/*
 * Checks the status line text that TotalsText builds from a SearchSummary. Each test fills in the
 * summary fields it needs, passes zero for the four numbers, and compares the text and the path,
 * which come back separately.
 */
#include <cerrno>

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
    // A default summary must not mention the trash, so the flag alone brings the reason in.
    QVERIFY(!TotalsText(0, 0, 0, 0, search).text.contains(reason));
    search.startInTrash = true;
    const quillfen::StatusText totals = TotalsText(0, 0, 0, 0, search);
    QVERIFY2(totals.text.endsWith(QString::fromUtf8("　") + reason), qPrintable(totals.text));
    QVERIFY(totals.text.startsWith(QString::fromUtf8("共 0 個檔案")));
    QVERIFY(totals.path.isEmpty());
  }

  void unreadableFoldersAreCountedWithTheFirstOnesReasonAndPath() {
    struct Case {
      int error;
      const char* text;
    };
    const Case cases[] = {
        {EACCES, "　2 個資料夾無法讀取（權限不足），例如："},
        {ENOENT, "　2 個資料夾無法讀取（資料夾已不存在），例如："},
        {0, "　2 個資料夾無法讀取，例如："},  // no reason known
    };
    for (const Case& c : cases) {
      SearchSummary search;
      search.unreadable = 2;
      search.firstUnreadable = "/x/locked/";
      search.firstUnreadableError = c.error;
      const quillfen::StatusText status = TotalsText(0, 0, 0, 0, search);
      // The text stops right after its colon because the path that completes the sentence travels
      // in its own field.
      QVERIFY2(status.text.endsWith(QString::fromUtf8(c.text)), qPrintable(status.text));
      QCOMPARE(status.path, QString::fromUtf8("/x/locked/"));
    }
  }

  void aFailedSearchSaysOnlyThatItFailedAndWhy() {
    SearchSummary search;
    search.unreadable = 2;
    search.firstUnreadable = "/x/locked/";
    // Unreadable folders and a stop are set too, so the exact comparison shows that a failure
    // replaces both notes and the totals.
    search.stopped = true;
    search.failure = "記憶體不足";
    const quillfen::StatusText status = TotalsText(0, 0, 0, 0, search);
    QCOMPARE(status.text, QString::fromUtf8("搜尋失敗：記憶體不足"));
    QVERIFY(status.path.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestStatusMessages)
#include "test_status_messages.moc"
