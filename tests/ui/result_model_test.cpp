#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <cerrno>

#include "../gate.h"
#include "../jobs/listing_search.h"
#include "../temp_tree.h"
#include "core/removal_pass.h"
#include "ui/list_selection.h"
#include "ui/path_text.h"
#include "ui/result_model.h"

using quillfen::JobController;
using quillfen::ListSelection;
using quillfen::RemovalResult;
using quillfen::ResultList;
using quillfen::ResultModel;
using quillfen::testing::ListedFile;

class TestResultModel : public QObject {
  Q_OBJECT

 private:
  static QString Text(const ResultModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
  }
  // Gives the controller rows as a search would.
  static void Load(JobController& jobs, std::vector<ListedFile> files) {
    jobs.StartSearch(quillfen::testing::CustomSearch("/t/", "*"), quillfen::testing::Listing(std::move(files)));
    QTRY_VERIFY(!jobs.Busy());
  }

 private slots:
  void showsThreeColumnsWithTheirHeaders() {
    JobController jobs;
    ResultModel model(jobs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Modified"));
    // Each section sorts by the column it shows, and the sort indicator finds it
    // there; a section past them sorts by none.
    using quillfen::SortColumn;
    QVERIFY(quillfen::SortColumnAt(0) == SortColumn::kName);
    QVERIFY(quillfen::SortColumnAt(1) == SortColumn::kSize);
    QVERIFY(quillfen::SortColumnAt(2) == SortColumn::kModified);
    QVERIFY(!quillfen::SortColumnAt(3) && !quillfen::SortColumnAt(-1));
    QCOMPARE(quillfen::SectionOf(SortColumn::kName), 0);
    QCOMPARE(quillfen::SectionOf(SortColumn::kSize), 1);
    QCOMPARE(quillfen::SectionOf(SortColumn::kModified), 2);

    // A time in the local zone, written in the window's format; none for a row without one.
    const std::int64_t lastMinute = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30)).toSecsSinceEpoch();
    Load(jobs, {{.path = "/t/\xE5\x9E\x83\xE5\x9C\xBE.bak", .bytes = 1025, .modified = lastMinute},  // valid UTF-8
                {.path = std::string("/t/\xFF\xFEx.obj"), .bytes = std::uint64_t{5} << 30}});        // not UTF-8
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/垃圾.bak"));
    QCOMPARE(Text(model, 0, 1), QStringLiteral("2 KB"));
    const QString odd = Text(model, 1, 0);
    QVERIFY(odd.startsWith(QStringLiteral("/t/")));
    QVERIFY(odd.endsWith(QStringLiteral("x.obj")));
    QCOMPARE(odd, QStringLiteral("/t/\\xff\\xfex.obj"));  // every byte seen, escaped
    QCOMPARE(Text(model, 1, 1), QStringLiteral("5 GB"));
    QCOMPARE(Text(model, 0, 2), QStringLiteral("2026/12/31 23:59"));
    QCOMPARE(Text(model, 1, 2), QString());

    // The whole path as the tooltip of either column; sizes and their header on the right.
    for (int column : {0, 1, 2}) {
      QCOMPARE(model.data(model.index(0, column), Qt::ToolTipRole).toString(), QStringLiteral("/t/垃圾.bak"));
    }
    const auto alignment = [](const QVariant& value) {
      return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(model.data(model.index(0, 1), Qt::TextAlignmentRole)), Qt::AlignRight);
    QCOMPARE(alignment(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
    QCOMPARE(alignment(model.data(model.index(0, 0), Qt::TextAlignmentRole)), Qt::AlignLeft);
    QCOMPARE(alignment(model.data(model.index(0, 2), Qt::TextAlignmentRole)), Qt::AlignLeft);
    // The list still holds the exact bytes.
    QCOMPARE(jobs.list().Path(1), std::string_view("/t/\xFF\xFEx.obj"));
  }

  // A folder row listed on evidence says so in its tooltip, which is also
  // its accessible description; one listed by name alone does not.
  void aFolderRowsTooltipSaysWhyItWasListed() {
    quillfen::testing::TempTree tree;
    tree.File("rs/Cargo.toml");
    tree.File("rs/target/CACHEDIR.TAG");
    quillfen::testing::WriteBytes(tree.Path("rs/target/CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55");
    tree.File("cm/build/CMakeCache.txt");
    tree.File("node_modules/x.js");
    JobController jobs;
    ResultModel model(jobs);
    jobs.StartSearch(quillfen::testing::CustomSearch(
        tree.root(), "target/{../Cargo.toml|CACHEDIR.TAG};build/{CMakeCache.txt};node_modules/"));
    QTRY_VERIFY(!jobs.Busy());
    QCOMPARE(model.rowCount(), 3);
    QStringList lastLines;
    for (int row = 0; row < 3; ++row)
      lastLines << model.data(model.index(row, 0), Qt::ToolTipRole).toString().split(QLatin1Char('\n')).last();
    lastLines.sort();
    QCOMPARE(lastLines, (QStringList{QString::fromUtf8("依據：內含 CACHEDIR.TAG、旁邊有 Cargo.toml"),
                                     QString::fromUtf8("依據：內含 CMakeCache.txt"),
                                     QString::fromUtf8("資料夾內有 1 個檔案與 0 個資料夾，共 0 B")}));
  }

  // A folder row's tooltip names its path, what it holds and a mount inside.
  void aFolderRowsTooltipSaysWhatItHolds() {
    quillfen::testing::TempTree tree;
    tree.File("node_modules/a/b.js", 2000);
    tree.File("node_modules/c.js", 48);
    tree.File("x.o", 5);
    JobController jobs;
    ResultModel model(jobs);
    jobs.StartSearch(quillfen::testing::CustomSearch(tree.root(), "node_modules/;*.o"));
    QTRY_VERIFY(!jobs.Busy());
    QCOMPARE(model.rowCount(), 2);
    const int folder = Text(model, 0, 0).endsWith(QLatin1Char('/')) ? 0 : 1;
    QCOMPARE(Text(model, folder, 0), QString::fromStdString(tree.Path("node_modules/")));
    QCOMPARE(Text(model, folder, 1), QStringLiteral("2 KB"));
    for (int column : {0, 1}) {
      QCOMPARE(model.data(model.index(folder, column), Qt::ToolTipRole).toString(),
               QString::fromStdString(tree.Path("node_modules/")) +
                   QString::fromUtf8("\n資料夾內有 2 個檔案與 1 個資料夾，共 2.0 KB"));
    }
    QCOMPARE(model.data(model.index(1 - folder, 0), Qt::ToolTipRole).toString(),
             QString::fromStdString(tree.Path("x.o")));
    QCOMPARE(jobs.list().FolderCount(), std::size_t{1});
  }

  void eachChangeOfTheListIsOneReset() {
    JobController jobs;
    ResultModel model(jobs);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);

    std::vector<ListedFile> files;
    for (int i = 0; i < 1000; ++i) files.push_back({.path = "/t/" + std::to_string(1000 + i), .bytes = 1});
    Load(jobs, files);
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(resets.count(), 2);  // emptied, then filled
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/1000"));

    jobs.ColumnClick(quillfen::SortColumn::kName);  // ascending: the same rows in the same order, still one reset
    jobs.ColumnClick(quillfen::SortColumn::kName);  // descending
    QCOMPARE(resets.count(), 4);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/1999"));

    QVERIFY(jobs.SetSelected(0, 1, true));
    jobs.StartRemoval(false, [](const quillfen::RemovalItem&, bool) { return RemovalResult{}; });
    QTRY_VERIFY(!jobs.Busy());
    QCOMPARE(model.rowCount(), 999);
    QCOMPARE(resets.count(), 5);  // the rows gone and the order back to ascending in one step
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/1000"));
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(removes.count(), 0);
  }

  void selectionFollowsTheViewAndSurvivesResets() {
    JobController jobs;
    ResultModel model(jobs);
    const ResultList& list = jobs.list();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ListSelection selection(jobs, &model);
    Load(jobs, {{.path = "/t/a", .bytes = 1},
                {.path = "/t/b", .bytes = 1},
                {.path = "/t/c", .bytes = 1},
                {.path = "/t/d", .bytes = 1}});

    // The user selects /t/b and /t/c in the view.
    selection.select(QItemSelection(model.index(1, 0), model.index(2, 1)), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(list.SelectedCount(), std::size_t{2});
    QVERIFY(list.Selected(1) && list.Selected(2));

    // A descending sort moves the rows; the view shows them selected where they went.
    jobs.ColumnClick(quillfen::SortColumn::kName);
    jobs.ColumnClick(quillfen::SortColumn::kName);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/d"));
    QVERIFY(!selection.RowSelected(0) && selection.RowSelected(1) && selection.RowSelected(2));

    selection.SelectAll();
    QCOMPARE(list.SelectedCount(), std::size_t{4});
    selection.SelectNone();
    QCOMPARE(list.SelectedCount(), std::size_t{0});

    // A removal pass that fails on the second file leaves it selected; while
    // the pass runs the view's selection cannot change.
    selection.select(QItemSelection(model.index(0, 0), model.index(2, 1)), QItemSelectionModel::ClearAndSelect);
    quillfen::testing::Gate gate;
    std::atomic<int> calls{0};
    jobs.StartRemoval(false, [&](const quillfen::RemovalItem& item, bool) {
      gate.Wait();
      return ++calls == 2 ? RemovalResult{.error = quillfen::ErrorOf(quillfen::RemovalAction::kDelete, item.path, EIO)}
                          : RemovalResult{};
    });
    QTRY_COMPARE(gate.Waiting(), 1);
    QSignalSpy changes(&selection, &QItemSelectionModel::selectionChanged);
    selection.select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(!selection.RowSelected(3));
    selection.SelectNone();
    selection.clear();
    QCOMPARE(list.SelectedCount(), std::size_t{3});
    QCOMPARE(changes.count(), 0);  // a refused change is no change
    gate.Open();
    QTRY_VERIFY(!jobs.Busy());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/a"));
    QCOMPARE(list.SelectedCount(), std::size_t{2});
    QVERIFY(selection.RowSelected(1) && selection.RowSelected(2));  // /t/b, /t/c
  }
};

QTEST_GUILESS_MAIN(TestResultModel)
#include "result_model_test.moc"
