/*
 * Checks how a ResultModel presents a ResultList to Qt views. Each test builds a list and a model
 * over it, changes the list directly and reads the effect back through the model. A selection
 * model is either attached, so that selection follows by itself, or copied on request by the two
 * Sync calls. The list is declared before its model, so it outlives it.
 */
#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>

#include "core/removal_pass.h"
#include "ui/path_text.h"
#include "ui/result_model.h"

using quillfen::RemovalResult;
using quillfen::ResultList;
using quillfen::ResultModel;

class TestResultModel : public QObject {
  Q_OBJECT

 private:
  // Reads the default display role, the string a view would draw. As a plain function, not a slot,
  // it is not run as a test.
  static QString Text(const ResultModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
  }

 private slots:
  void showsTwoColumnsWithTheirHeaders() {
    ResultList list;
    ResultModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Size"));

    // 1025 bytes is just over 1 KB, and the size column rounds it up to 2 KB.
    list.Append("/t/\xE5\x9E\x83\xE5\x9C\xBE.bak", 1025);                  // valid UTF-8
    list.Append(std::string("/t/\xFF\xFEx.obj"), std::uint64_t{5} << 30);  // not UTF-8
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/垃圾.bak"));
    QCOMPARE(Text(model, 0, 1), QStringLiteral("2 KB"));
    const QString odd = Text(model, 1, 0);
    QVERIFY(odd.startsWith(QStringLiteral("/t/")));
    QVERIFY(odd.endsWith(QStringLiteral("x.obj")));
    QCOMPARE(quillfen::PathBytes(odd), "/t/\xFF\xFEx.obj");  // the text keeps every byte
    QCOMPARE(Text(model, 1, 1), QStringLiteral("5 GB"));

    // The whole path as the tooltip of either column; sizes and their header on the right.
    for (int column : {0, 1}) {
      QCOMPARE(model.data(model.index(0, column), Qt::ToolTipRole).toString(), QStringLiteral("/t/垃圾.bak"));
    }
    const auto alignment = [](const QVariant& value) {
      return Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment(model.data(model.index(0, 1), Qt::TextAlignmentRole)), Qt::AlignRight);
    QCOMPARE(alignment(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
    // A missing alignment would read as 0 and fail here, so the path column has to state left
    // itself.
    QCOMPARE(alignment(model.data(model.index(0, 0), Qt::TextAlignmentRole)), Qt::AlignLeft);
    // The list still holds the exact bytes.
    QCOMPARE(list.Path(1), std::string_view("/t/\xFF\xFEx.obj"));
  }

  void bulkUpdateShowsRowsOnceAtItsEnd() {
    ResultList list;
    ResultModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    // The list is already empty, yet this clear counts as one of the two resets below, so the
    // spies must exist first.
    list.Clear();
    list.BeginUpdate();
    // Paths go in from /t/999 down to /t/0, so /t/0 on top afterwards shows that the rows were
    // sorted.
    for (int i = 0; i < 1000; ++i) list.Append("/t/" + std::to_string(999 - i), 1);
    list.ColumnClick(0);  // a header click during a search
    QCOMPARE(model.rowCount(), 0);
    list.EndUpdate();
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(resets.count(), 2);  // the clear, then the end
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/0"));

    list.RemoveAt(0);
    QCOMPARE(model.rowCount(), 999);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/1"));
    list.ColumnClick(0);
    QCOMPARE(resets.count(), 3);
  }

  void selectionFollowsTheViewAndSurvivesResets() {
    ResultList list;
    ResultModel model(list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QItemSelectionModel selection(&model);
    // Appended as c, a, d, b, the rows leave the update as a, b, c, d, which puts /t/b and /t/c at
    // rows 1 and 2.
    list.BeginUpdate();
    for (const char* p : {"/t/c", "/t/a", "/t/d", "/t/b"}) list.Append(p, 1);
    list.EndUpdate();
    model.AttachSelection(&selection);

    // The user selects /t/b and /t/c in the view.
    selection.select(QItemSelection(model.index(1, 0), model.index(2, 1)), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(list.SelectedCount(), std::size_t{2});
    QVERIFY(list.Selected(1) && list.Selected(2));

    // A descending sort moves the rows; the view shows them selected where they went.
    list.ColumnClick(0);
    list.ColumnClick(0);
    QCOMPARE(list.SortDirection(), 0);  // never searched: stays ascending
    list.SetSortDirection(1);
    list.ColumnClick(0);
    list.ColumnClick(0);
    // The rows now read d, c, b, a: the two selected paths have traded places, so rows 1 and 2 are
    // still the selected ones.
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/d"));
    QVERIFY(!selection.isRowSelected(0) && selection.isRowSelected(1) && selection.isRowSelected(2));

    model.SelectAll();
    QCOMPARE(selection.selectedRows().size(), 4);
    model.SelectNone();
    QVERIFY(!selection.hasSelection());
    QCOMPARE(list.SelectedCount(), std::size_t{0});

    // A removal pass that fails on the second file leaves it selected in the view.
    selection.select(QItemSelection(model.index(0, 0), model.index(2, 1)), QItemSelectionModel::ClearAndSelect);
    // Three files are selected and the second call fails. A third call would succeed and make the
    // removed count 2, so a count of 1 shows that the pass stops at the failure. The failed file
    // and the untried one stay selected, and /t/a, last before the pass, is first after it.
    int calls = 0;
    const auto outcome = quillfen::RunRemovalPass(
        list, false,
        [&](const quillfen::RemovalItem&, bool) {
          return ++calls == 2 ? RemovalResult{5, "no"} : RemovalResult{};
        });
    QCOMPARE(outcome.removed, std::size_t{1});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(Text(model, 0, 0), QStringLiteral("/t/a"));
    QCOMPARE(selection.selectedRows().size(), 2);
    QVERIFY(selection.isRowSelected(1) && selection.isRowSelected(2));  // /t/b, /t/c
  }

  void syncCopiesSelectionBothWays() {
    ResultList list;
    ResultModel model(list);
    for (int i = 0; i < 10; ++i) list.Append("/t/" + std::to_string(i), 1);
    QItemSelectionModel selection(&model);
    // Both columns are covered, because Qt counts a row as selected only when its whole width is.
    // Rows 2 to 4 and row 8 give a count of four rows, not eight cells.
    QItemSelection ranges(model.index(2, 0), model.index(4, 1));
    ranges.select(model.index(8, 0), model.index(8, 1));
    selection.select(ranges, QItemSelectionModel::Select);
    model.SyncSelectionFrom(selection);
    QCOMPARE(list.SelectedCount(), std::size_t{4});
    QVERIFY(list.Selected(2) && list.Selected(4) && list.Selected(8) && !list.Selected(5));

    list.SetSelected(0, true);
    list.SetSelected(8, false);
    // The list now has 0, 2, 3 and 4 selected, so this must clear row 8 as well as add row 0;
    // merely adding would give five rows.
    model.SyncSelectionTo(selection);
    QCOMPARE(selection.selectedRows().size(), 4);
    QVERIFY(selection.isRowSelected(0) && !selection.isRowSelected(8));
  }
};

QTEST_GUILESS_MAIN(TestResultModel)
#include "test_result_model.moc"
