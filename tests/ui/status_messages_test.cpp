/*
 * Checks, character for character, the Chinese sentences built from pass, search, selection and
 * folder figures. Each slot fills plain structs or passes bare counts, calls a text function and
 * compares the returned string; no list, search or window is involved, so the figures need not
 * agree with one another. Much of it goes through TotalsText, whose result keeps the sentence in
 * text and a folder in path, and whose Whole() gives the full line. The slots share no state and
 * can run in any order.
 */
#include <cerrno>

#include <QtTest>

#include "ui/status_messages.h"

using quillfen::PassSummary;
using quillfen::SearchSummary;
using quillfen::StatusText;
using quillfen::TotalsText;

// Qt Test finds the private slots through the meta-object and runs each as one test, so a new
// check only has to be added as a slot.
class TestStatusMessages : public QObject {
  Q_OBJECT

 private slots:
 private slots:
  // Each pass is checked twice: alone through PassText, then as the opening of the totals line,
  // where a note may follow it.
  void whatAPassDidReadsInTheStatusLine() {
    using Kind = PassSummary::Kind;
    // A case that leaves out note gets the empty string, meaning the totals add nothing after the
    // pass's own text. Only the trashed case expects one.
    const struct {
      PassSummary pass;
      const char* text;
      const char* note = "";  // said after it in the totals, where there is room
    } cases[] = {
        {{.kind = Kind::None}, ""},
        {{.kind = Kind::Trashed, .files = 3, .bytes = 5120},
         "已將 3 個檔案（5.0 KB）丟到資源回收筒",
         "（仍佔用磁碟空間，直到清空資源回收筒）"},
        {{.kind = Kind::Deleted, .files = 1, .bytes = 10, .stopped = true}, "已永久刪除 1 個檔案（10 B）（已停止）"},
        {{.kind = Kind::Restored, .files = 2, .bytes = 2048, .notRestored = 1},
         "已復原 2 個檔案（2.0 KB），1 個檔案無法復原，仍留在資源回收筒中"},
    };
    // QCOMPARE returns from the slot on the first mismatch, so the cases after a failing one are
    // not run.
    for (const auto& c : cases) {
      QCOMPARE(quillfen::PassText(c.pass), QString::fromUtf8(c.text));
      const quillfen::StatusText totals = quillfen::TotalsText(4, 40, 0, 0, {}, c.pass);
      // The ideographic space separates the pass from the totals, so it is expected only when
      // there is a pass text. For Kind::None the line must start directly with the totals.
      const QString expected =
          (*c.text ? QString::fromUtf8(c.text) + QString::fromUtf8(c.note) + QString::fromUtf8("　") : QString()) +
                               QString::fromUtf8("共 4 個檔案，40 B　已選取 0 個檔案，0 B");
      QCOMPARE(totals.Whole(), expected);
    }
  }

  void totalsSayWhenTheSearchedFolderWasInTheTrash() {
    const QString reason = QString::fromUtf8("搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
    SearchSummary search;
    // Shows first that a default search does not give the reason, so that its presence below can
    // only come from startInTrash.
    QVERIFY(!TotalsText(0, 0, 0, 0, search).text.contains(reason));
    search.startInTrash = true;
    const quillfen::StatusText totals = TotalsText(0, 0, 0, 0, search);
    // The reason has to be the last part of the text, set off by an ideographic space; anything
    // appended after it would fail here.
    QVERIFY2(totals.text.endsWith(QString::fromUtf8("　") + reason), qPrintable(totals.text));
    QVERIFY(totals.text.startsWith(QString::fromUtf8("共 0 個檔案")));
    QVERIFY(totals.path.isEmpty());
  }

  void unreadableFoldersAreCountedWithTheFirstOnesReasonAndPath() {
    struct Case {
      int error;
      const char* text;
    };
    // The errno value picks the words in brackets, and 0 drops the brackets altogether. Each text
    // ends in "for example:" because the folder is kept apart in path and is read straight after
    // it.
    const Case cases[] = {
        {EACCES, "　2 個資料夾無法讀取（權限不足），例如："},
        {ENOENT, "　2 個資料夾無法讀取（資料夾已不存在），例如："},
        {0, "　2 個資料夾無法讀取，例如："},  // no reason known
    };
    // A new summary for each case keeps one case's error from reaching the next.
    for (const Case& c : cases) {
      SearchSummary search;
      search.unreadable = 2;
      search.firstUnreadable = "/x/locked/";
      search.firstUnreadableError = c.error;
      const quillfen::StatusText status = TotalsText(0, 0, 0, 0, search);
      QVERIFY2(status.text.endsWith(QString::fromUtf8(c.text)), qPrintable(status.text));
      QCOMPARE(status.path, QString::fromUtf8("/x/locked/"));
    }
  }

  // The window's own sentences, each as the user reads it.
  void messageTexts() {
    // AddMissingFolder changes the status in place, so it must run before the table below copies
    // text and path into its row.
    quillfen::StatusText missing = TotalsText(0, 0, 0, 0, SearchSummary{});
    quillfen::AddMissingFolder(missing, "/home/u/missing/");
    // The UndoFailureText rows differ by count: with 1 failure the reason follows a colon, while
    // with 4 it is introduced as an example, since it explains just one of them. The 5100 bytes
    // used in several rows are 4.98 KB, which shows rounding to one decimal: 5.0 KB.
    const struct {
      QString actual;
      const char* expected;
    } cases[] = {
        {quillfen::NothingSelectedText(), "沒有選取任何檔案"},
        {quillfen::ExportedText(3, "/home/u/list.txt"), "已匯出 3 列至「/home/u/list.txt」"},
        {quillfen::MissingFolderMessage("/home/u/missing/"), "資料夾不存在：「/home/u/missing/」"},
        {missing.text + missing.path, "共 0 個檔案，0 B　已選取 0 個檔案，0 B　資料夾不存在：/home/u/missing/"},
        {quillfen::UndoFailureText(1, "無法復原「/t/a.bak」：原位置已有同名檔案"),
         "有 1 個檔案無法復原，仍留在資源回收筒中：\n無法復原「/t/a.bak」：原位置已有同名檔案"},
        {quillfen::UndoFailureText(4, "無法復原「/t/a.bak」：原位置已有同名檔案"),
         "有 4 個檔案無法復原，仍留在資源回收筒中。例如：\n無法復原「/t/a.bak」：原位置已有同名檔案"},
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Trashed,
                             .files = 2,
                             .bytes = 5100,
                             .notRestored = 0,
                             .stopped = true}),
         "已將 2 個檔案（5.0 KB）丟到資源回收筒（已停止）"},
        // Files inside folder rows are counted; a folder row stopped midway counts only as its files.
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Deleted,
                             .files = 12,
                             .bytes = 5100,
                             .notRestored = 0,
                             .stopped = true,
                             .folders = 0}),
         "已永久刪除 12 個檔案（5.0 KB）（已停止）"},
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Deleted,
                             .files = 40,
                             .bytes = 5100,
                             .notRestored = 0,
                             .stopped = false,
                             .folders = 2}),
         "已永久刪除 40 個檔案與 2 個資料夾（5.0 KB）"},
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Restored,
                             .files = 7,
                             .bytes = 5100,
                             .notRestored = 1,
                             .stopped = false,
                             .folders = 1}),
         "已復原 7 個檔案與 1 個資料夾（5.0 KB），1 個檔案無法復原，仍留在資源回收筒中"},
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Offered,
                             .files = 3,
                             .bytes = 5100,
                             .notRestored = 0,
                             .stopped = false}),
         "上次丟到資源回收筒的 3 個檔案（5.0 KB）可以復原"},
        {quillfen::PassText({.kind = quillfen::PassSummary::Kind::Offered,
                             .files = 9,
                             .bytes = 5100,
                             .notRestored = 0,
                             .stopped = false,
                             .folders = 2}),
         "上次丟到資源回收筒的 9 個檔案與 2 個資料夾（5.0 KB）可以復原"},
    };
    for (const auto& c : cases) QCOMPARE(c.actual, QString::fromUtf8(c.expected));
    // A path is shown as the list shows it: every byte seen, nothing turned around.
    QCOMPARE(quillfen::MissingFolderMessage("/t/\xFF\xE2\x80\xAE/"),
             QString::fromUtf8("資料夾不存在：「/t/\\xff\\u202e/」"));
  }

  // Where the list holds folder rows, the totals count files and folders apart.
  void totalsNameFoldersWhereTheListHoldsThem() {
    // Rows and selected include folder rows, so files are the difference: 5 rows with 3 folders
    // give 2 files, and 2 selected with 1 folder give 1 file. Whether folders are named depends on
    // the list alone: with 1 folder listed and none selected, the selection still says 0 folders.
    const struct {
      std::size_t rows, selected, folders, selectedFolders;
      const char* expected;
    } cases[] = {
        {5, 2, 0, 0, "共 5 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB"},
        {5, 2, 3, 1, "共 2 個檔案與 3 個資料夾，3.0 KB　已選取 1 個檔案與 1 個資料夾，1.0 KB"},
        {5, 0, 5, 0, "共 0 個檔案與 5 個資料夾，3.0 KB　已選取 0 個檔案與 0 個資料夾，1.0 KB"},
        {5, 2, 1, 0, "共 4 個檔案與 1 個資料夾，3.0 KB　已選取 2 個檔案與 0 個資料夾，1.0 KB"},
    };
    for (const auto& c : cases) {
      // The byte totals are fixed at 3072 and 1024 and are printed as given, which is why the case
      // with nothing selected still reads 1.0 KB.
      QCOMPARE(TotalsText(c.rows, 3072, c.selected, 1024, SearchSummary{}, {}, c.folders, c.selectedFolders).text,
               QString::fromUtf8(c.expected));
    }
  }

  // What removing the selection frees follows its bytes, and only while
  // rows are selected.
  void theSelectionsTotalSaysWhatItFrees() {
    // An absent figure and a zero differ: nullopt leaves the phrase out, while 0 is printed as 0
    // B. With no rows selected even 8192 is left out.
    const struct {
      std::size_t selected;
      std::optional<std::uint64_t> freed;
      const char* expected;
    } cases[] = {
        {2, 8192, "共 5 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB，可釋放 8.0 KB"},
        {2, 0, "共 5 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB，可釋放 0 B"},
        {0, 8192, "共 5 個檔案，3.0 KB　已選取 0 個檔案，1.0 KB"},
        {2, std::nullopt, "共 5 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB"},
    };
    for (const auto& c : cases) {
      // The three zeros before the freed figure are the folder rows, the selected folder rows and
      // the guarded count.
      QCOMPARE(TotalsText(5, 3072, c.selected, 1024, SearchSummary{}, {}, 0, 0, 0, c.freed).text,
               QString::fromUtf8(c.expected));
    }
  }

  // What removing every row frees follows the list's bytes and its guarded
  // count, only while rows are listed, as the aside that gives way first;
  // the whole line always says it.
  void theListsTotalSaysWhatItFreesAsItsAside() {
    // The aside sits between the list's total and the selection's. The guarded count comes in
    // brackets right after the list's size, and only when it is not 0.
    const struct {
      std::size_t rows, guarded;
      std::optional<std::uint64_t> freed;
      const char* whole;
    } cases[] = {
        {5, 0, 8192, "共 5 個檔案，3.0 KB，可釋放 8.0 KB　已選取 2 個檔案，1.0 KB，可釋放 4.0 KB"},
        {5, 1, 8192, "共 5 個檔案，3.0 KB（受保護 1 個），可釋放 8.0 KB　已選取 2 個檔案，1.0 KB，可釋放 4.0 KB"},
        {0, 0, 0, "共 0 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB，可釋放 4.0 KB"},
        {5, 0, std::nullopt, "共 5 個檔案，3.0 KB　已選取 2 個檔案，1.0 KB，可釋放 4.0 KB"},
    };
    for (const auto& c : cases) {
      // The selection's figure stays at 4096 (4.0 KB) while the list's is 8192 (8.0 KB), so the
      // two can be told apart in the text.
      const StatusText status = TotalsText(c.rows, 3072, 2, 1024, SearchSummary{}, {}, 0, 0, c.guarded, 4096, c.freed);
      QCOMPARE(status.Whole(), QString::fromUtf8(c.whole));
      // Whole() includes the aside but text must not, otherwise a narrow line could not drop it
      // without cutting the totals.
      QVERIFY(!status.text.contains(QString::fromUtf8("8.0 KB")));  // the aside alone says it
    }
  }

  // Files counts those inside folder rows; folders, the folder rows.
  void deleteQuestionCountsWhatIsInsideFolderRows() {
    // Unlike the rows given to TotalsText, files is not reduced by folders: 120 and 4 are printed
    // as 120 and 4. Folders are named only when there are some, but files are named even at 0. No
    // case sets a freed amount, so the question reads 0 B.
    const struct {
      quillfen::RemovalSize size;
      const char* expected;
    } cases[] = {
        {{.files = 3, .folders = 0, .bytes = 2048}, "確定要永久刪除 3 個檔案（2.0 KB），可釋放 0 B 嗎？此動作無法復原。"},
        {{.files = 120, .folders = 4, .bytes = 1048576},
         "確定要永久刪除 120 個檔案與 4 個資料夾（1.0 MB），可釋放 0 B 嗎？此動作無法復原。"},
        {{.files = 0, .folders = 1, .bytes = 0}, "確定要永久刪除 0 個檔案與 1 個資料夾（0 B），可釋放 0 B 嗎？此動作無法復原。"},
    };
    for (const auto& c : cases) QCOMPARE(quillfen::DeleteQuestionText(c.size), QString::fromUtf8(c.expected));
  }

  // A stop that left matched folders half counted says they are not listed.
  void aStoppedSearchSaysWhichFoldersItLeftOut() {
    SearchSummary search;
    search.stopped = true;
    QCOMPARE(TotalsText(1, 10, 0, 0, search).text,
             QString::fromUtf8("共 1 個檔案，10 B　已選取 0 個檔案，0 B　（搜尋已停止）"));
    // The uncounted folders appear only in the closing note. They do not change the totals: 3 rows
    // with 1 folder row still give 2 files.
    search.foldersUncounted = 2;
    QCOMPARE(TotalsText(3, 10, 0, 0, search, {}, 1).text,
             QString::fromUtf8("共 2 個檔案與 1 個資料夾，10 B　已選取 0 個檔案與 0 個資料夾，0 B　"
                               "（搜尋已停止，2 個資料夾未計算完成，未列出）"));
  }

  void searchProgressCountsFilesReadInsideMatchedFolders() {
    // With filesInFolders at 0 the clause about files read inside folders is absent; the same
    // progress is used again below with 4000 so that only this clause differs.
    quillfen::SearchProgress progress{.foldersRead = 12,
                                      .unreadable = 0,
                                      .filesFound = 3,
                                      .bytesFound = 2048,
                                      .currentFolder = "/t/a/",
                                      .filesInFolders = 0};
    QCOMPARE(quillfen::SearchProgressText(progress).Whole(),
             QString::fromUtf8("搜尋中：已讀取 12 個資料夾，找到 3 個檔案，2.0 KB　/t/a/"));
    progress.filesInFolders = 4000;
    QCOMPARE(quillfen::SearchProgressText(progress).Whole(),
             QString::fromUtf8("搜尋中：已讀取 12 個資料夾，找到 3 個檔案，2.0 KB，資料夾內已讀取 4000 個檔案　/t/a/"));
  }

  void folderContentsTexts() {
    // 123456 / 1024 is 120.56, shown as 120.6 KB.
    quillfen::FolderContents contents{.bytes = 123456, .files = 7, .folders = 2, .holdsMount = false};
    QCOMPARE(quillfen::FolderContentsText(contents),
             QString::fromUtf8("資料夾內有 7 個檔案與 2 個資料夾，共 120.6 KB"));
    // The mount adds a second line and leaves the first unchanged.
    contents.holdsMount = true;
    QCOMPARE(quillfen::FolderContentsText(contents),
             QString::fromUtf8("資料夾內有 7 個檔案與 2 個資料夾，共 120.6 KB\n內含另一個檔案系統的掛載點"));
  }

  // Unreadable folders and a stop are set as well, to show that a failure replaces everything
  // else: the totals, the stop note and the folder path are all gone.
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

// The guiless main starts no GUI application, which is enough here because the texts are built
// without widgets or fonts.
QTEST_GUILESS_MAIN(TestStatusMessages)
#include "status_messages_test.moc"
