#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <set>

#include "../jobs/listing_search.h"
#include "../temp_tree.h"
#include "jobs/job_controller.h"
#include "ui/form1.h"
#include "ui/list_selection.h"
#include "ui/path_text.h"
#include "ui/report_view.h"
#include "ui/report_view_accessible.h"
#include "ui/result_model.h"
#include "ui/status_line.h"

using quillfen::TForm1;
using quillfen::testing::TempTree;

namespace {

// A name that is not UTF-8: the reader gets the text the row shows.
const std::string kOdd = std::string("/t/odd\xFF.bak");

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The model as the view shows it, noting every row whose data is read.
class RowsRead : public QIdentityProxyModel {
 public:
  std::set<int> rows;
  QVariant data(const QModelIndex& index, int role) const override {
    const_cast<RowsRead*>(this)->rows.insert(index.row());
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempTree> settings_;

  std::unique_ptr<TForm1> FilledForm() {
    auto form = std::make_unique<TForm1>(settings_->Path("Setting.ini"));
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
    form->Jobs().StartSearch(
        quillfen::testing::CustomSearch("/t/", "*"),
        quillfen::testing::Listing(
            {{.path = "/t/a.bak", .bytes = 100}, {.path = kOdd, .bytes = 5000}, {.path = "/t/sub/c.obj", .bytes = 1}}));
    if (!QTest::qWaitFor([&] { return !form->Busy(); })) qWarning("search did not end");
    return form;
  }
  static void SelectRow(TForm1& form, int row) {
    form.ListView1->selectionModel()->select(form.ListView1->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

 private slots:
  void init() { settings_ = std::make_unique<TempTree>(); }

  // The list read as a table: its size, header, cells, their states and the selected rows.
  void theListIsATable() {
    auto form = FilledForm();
    QAccessibleInterface* list = Accessible(form->ListView1);
    QVERIFY(list != nullptr);
    QCOMPARE(list->role(), QAccessible::Table);
    QCOMPARE(list->text(QAccessible::Name), QString::fromUtf8("找到的檔案"));
    QVERIFY(list->state().multiSelectable);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(list->childCount(), 12);  // the header's row, then three rows
    QCOMPARE(table->columnDescription(0), QStringLiteral("File Name"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Size"));
    QCOMPARE(table->columnDescription(2), QStringLiteral("Modified"));

    QAccessibleInterface* header = list->child(1);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Size"));
    QCOMPARE(list->indexOfChild(header), 1);
    QVERIFY(!header->state().invisible);
    QVERIFY(list->child(2)->state().invisible);  // Modified: hidden at the default size

    QAccessibleInterface* odd = table->cellAt(1, 0);
    QCOMPARE(odd->role(), QAccessible::Cell);
    // Read as the row shows it: a byte that is not UTF-8 escaped, never a lone surrogate.
    QCOMPARE(odd->text(QAccessible::Name), quillfen::ShownPathText(kOdd));
    QCOMPARE(odd->parent(), list);
    QCOMPARE(list->indexOfChild(odd), 6);
    QCOMPARE(list->child(6), odd);  // asked again, the same cell
    QAccessibleTableCellInterface* cell = odd->tableCellInterface();
    QCOMPARE(cell->rowIndex(), 1);
    QCOMPARE(cell->columnIndex(), 0);
    QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("File Name"));
    QCOMPARE(table->cellAt(2, 1)->text(QAccessible::Name), QStringLiteral("1 KB"));
    QVERIFY(!odd->rect().isEmpty());
    QVERIFY(list->rect().contains(odd->rect().center()));
    QCOMPARE(list->childAt(odd->rect().center().x(), odd->rect().center().y()), odd);
    QCOMPARE(table->cellAt(3, 0), nullptr);

    // Selected rows, as the list holds them.
    QVERIFY(!cell->isSelected());
    QCOMPARE(table->selectedRowCount(), 0);
    SelectRow(*form, 1);
    SelectRow(*form, 2);
    QVERIFY(cell->isSelected());
    QVERIFY(odd->state().selected);
    QVERIFY(odd->state().selectable);
    QVERIFY(table->cellAt(1, 1)->state().selected);  // the whole row
    QVERIFY(!table->cellAt(0, 0)->state().selected);
    QVERIFY(table->isRowSelected(2));
    QVERIFY(!table->isRowSelected(0));
    QCOMPARE(table->selectedRows(), QList<int>({1, 2}));
    QCOMPARE(table->selectedRowCount(), 2);
    QCOMPARE(table->selectedCellCount(), 6);
    QCOMPARE(table->selectedCells().size(), 6);
    QVERIFY(!table->isColumnSelected(0));
    form->btnSelectAll->click();
    QVERIFY(table->isColumnSelected(0));
    QCOMPARE(table->selectedColumns(), QList<int>({0, 1, 2}));

    // A reader selects through the table: the list's own selection changes.
    form->btnSelectNone->click();
    QVERIFY(table->selectRow(0));
    QCOMPARE(form->Results().SelectedCount(), std::size_t{1});
    QVERIFY(form->Results().Selected(0));
    QVERIFY(table->unselectRow(0));
    QCOMPARE(form->Results().SelectedCount(), std::size_t{0});
    QVERIFY(!table->selectColumn(0));

    // The focused cell: the current row's, while the list has the focus.
    form->ListView1->setFocus();
    form->ListView1->setCurrentIndex(form->ListView1->model()->index(2, 0));
    QVERIFY(table->cellAt(2, 0)->state().focused);
    QVERIFY(!odd->state().focused);
    QCOMPARE(list->focusChild(), table->cellAt(2, 0));
  }

  // Every control has a name a reader can say; the status line is a status
  // bar named by its sentence.
  void everyControlIsNamed() {
    auto form = FilledForm();
    for (QWidget* control : form->findChildren<QWidget*>()) {
      const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                             qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control) ||
                             control == form->ListView1;
      if (!isControl) continue;
      QAccessibleInterface* accessible = Accessible(control);
      QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QAccessibleInterface* status = Accessible(form->lblStatus->parent());
    QCOMPARE(status->role(), QAccessible::StatusBar);
    QCOMPARE(status->text(QAccessible::Name), form->lblStatus->text());
    QVERIFY(status->text(QAccessible::Name).contains(QString::fromUtf8("共 3 個檔案")));
  }

  // A new list: the cells asked for read the new rows, and those beyond
  // its end are gone. (The events a reader is sent need a desktop's
  // accessibility bus: the AT-SPI test reads them.)
  void aNewListReadsItsOwnRows() {
    auto form = FilledForm();
    QAccessibleTableInterface* table = Accessible(form->ListView1)->tableInterface();
    QAccessibleInterface* first = table->cellAt(0, 0);
    QAccessibleInterface* third = table->cellAt(2, 0);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("/t/a.bak"));
    QVERIFY(third->isValid());
    form->Jobs().StartSearch(quillfen::testing::CustomSearch("/u/", "*"),
                             quillfen::testing::Listing({{.path = "/u/z.bak", .bytes = 7}}));
    QTRY_VERIFY(!form->Busy());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("/u/z.bak"));
    QCOMPARE(table->cellAt(2, 0), nullptr);
    QVERIFY(!third->isValid());
    QCOMPARE(Accessible(form->lblStatus->parent())->text(QAccessible::Name), form->lblStatus->text());
  }

  // At a million rows the table answers from the rows it is asked about:
  // the model is read for those alone, and the selection is the list's own.
  void aMillionRowsAreNotWalked() {
    constexpr int kRows = 1'000'000;
    quillfen::JobController jobs;
    std::vector<quillfen::testing::ListedFile> files;
    files.reserve(kRows);
    char name[32];
    for (int i = 0; i < kRows; ++i) {
      std::snprintf(name, sizeof name, "/t/%07d.bak", i);
      files.push_back({.path = name, .bytes = std::uint64_t(i)});
    }
    jobs.StartSearch(quillfen::testing::CustomSearch("/t/", "*"), quillfen::testing::Listing(std::move(files)));
    QTRY_VERIFY_WITH_TIMEOUT(!jobs.Busy(), 60'000);
    QCOMPARE(jobs.list().size(), std::size_t{kRows});

    quillfen::ResultModel model(jobs);
    RowsRead shown;
    shown.setSourceModel(&model);
    quillfen::ReportView view;
    view.setModel(&shown);
    QItemSelectionModel* plain = view.selectionModel();
    auto* selection = new quillfen::ListSelection(jobs, &shown, &view);
    view.setSelectionModel(selection);
    delete plain;
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const int row : {5, kRows - 1}) {
      selection->select(shown.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    shown.rows.clear();

    QAccessibleInterface* list = Accessible(&view);
    QAccessibleTableInterface* table = list->tableInterface();
    QCOMPARE(table->rowCount(), kRows);
    QCOMPARE(list->childCount(), 3 * (kRows + 1));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Size"));
    QAccessibleInterface* last = table->cellAt(kRows - 1, 0);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("/t/0999999.bak"));
    QVERIFY(last->state().selected);
    QVERIFY(!table->cellAt(kRows - 2, 1)->state().selected);
    QCOMPARE(list->indexOfChild(last), 3 * kRows);
    QCOMPARE(table->selectedRowCount(), 2);
    QCOMPARE(table->selectedRows(), QList<int>({5, kRows - 1}));
    QVERIFY(!table->isColumnSelected(0));
    QCOMPARE(shown.rows, (std::set<int>{kRows - 1}));  // the one cell whose text was asked for
  }
};

QTEST_MAIN(AccessibilityTest)
#include "report_view_accessible_test.moc"
