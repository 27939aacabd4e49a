/*
 * Replays the same mouse and key steps on a ReportView driven by ListSelection and on a plain
 * QTableView with Qt's own selection model, and expects the same rows from both. Perform turns
 * each Step into events for whichever view it is given. Ours then reads the selected rows from the
 * JobController's list and Reference from Qt's model, both as a set of row numbers. Two further
 * tests cover a sort between clicks, and the selection's own commands with the painted rows. The
 * search fills the list asynchronously, so each test waits until the controller is idle before it
 * sends a step.
 */
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../jobs/listing_search.h"
#include "ui/list_selection.h"
#include "ui/report_view.h"
#include "ui/result_model.h"

using quillfen::JobController;
using quillfen::ListSelection;
using quillfen::ReportView;
using quillfen::ResultModel;

namespace {

constexpr int kRows = 12;
// Negative, so RowPoint can tell it from every real row number.
constexpr int kBelowRows = -1;

// One thing the user does in the list, by mouse or key.
struct Step {
  enum Kind { Click, RightClick, Drag, Key } kind;
  int row = 0;  // kBelowRows: the empty area under the rows
  int to = 0;   // where a drag ends
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  // Perform reads this for a Key step alone, and row and to for mouse steps alone.
  Qt::Key key = Qt::Key_unknown;
};

}  // namespace

// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace
// closes before it and opens again after it.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::set<int>)

namespace {

Step Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {.kind = Step::Click, .row = row, .to = row, .modifiers = modifiers};
}
Step ShiftClick(int row) { return Click(row, Qt::ShiftModifier); }
Step CtrlClick(int row) { return Click(row, Qt::ControlModifier); }
Step Right(int row) { return {.kind = Step::RightClick, .row = row, .to = row}; }
Step Drag(int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {.kind = Step::Drag, .row = from, .to = to, .modifiers = modifiers};
}
Step Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return {.kind = Step::Key, .row = 0, .to = 0, .modifiers = modifiers, .key = key};
}

// The result is in viewport coordinates, as mouse events and a grab of the viewport need. A real
// row gives the centre of its first column. The empty area is taken 3 pixels above the bottom
// edge, which works only while the view is taller than its rows.
QPoint RowPoint(QAbstractItemView& view, int row) {
  if (row == kBelowRows) return {10, view.viewport()->height() - 3};
  return view.visualRect(view.model()->index(row, 0)).center();
}

// Follows Qt's rules for the two button arguments: a press names its button and also holds it, a
// move names none but still holds it, and a release names the button that no longer counts as
// held. Without the held button a move would be hovering, not dragging.
void SendMouse(QAbstractItemView& view, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers) {
  QWidget* viewport = view.viewport();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                    modifiers);
  QCoreApplication::sendEvent(viewport, &event);
}

// Real events, sent straight to the view so that no two clicks make a double-click.
void Perform(QAbstractItemView& view, const Step& step) {
  switch (step.kind) {
    case Step::Click:
    case Step::RightClick: {
      const Qt::MouseButton button = step.kind == Step::Click ? Qt::LeftButton : Qt::RightButton;
      SendMouse(view, QEvent::MouseButtonPress, RowPoint(view, step.row), button, step.modifiers);
      SendMouse(view, QEvent::MouseButtonRelease, RowPoint(view, step.row), button, step.modifiers);
      break;
    }
    case Step::Drag: {
      SendMouse(view, QEvent::MouseButtonPress, RowPoint(view, step.row), Qt::LeftButton, step.modifiers);
      // One move for each row passed, the last on the target itself. Drag(7, 4) presses on 7,
      // moves to 6, 5 and 4, and stops before 3. When both ends are the same row the loop sends no
      // move.
      const int direction = step.to >= step.row ? 1 : -1;
      for (int row = step.row + direction; row != step.to + direction; row += direction) {
        SendMouse(view, QEvent::MouseMove, RowPoint(view, row), Qt::LeftButton, step.modifiers);
      }
      SendMouse(view, QEvent::MouseButtonRelease, RowPoint(view, step.to), Qt::LeftButton, step.modifiers);
      break;
    }
    case Step::Key:
      // Keys go to the view itself, while mouse events go to its viewport.
      QTest::keyClick(&view, step.key, step.modifiers);
      break;
  }
}

// Qt's own item view and selection model, to hold ours to.
struct Reference {
  Reference() : model(kRows, 2) {
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.verticalHeader()->hide();
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);  // as ours: Space selects, never edits
    view.resize(400, 500);
    view.show();
  }
  std::set<int> Selected() const {
    std::set<int> rows;
    for (int row = 0; row < kRows; ++row) {
      // True only when both columns of the row are selected, so a row selected in part would not
      // count.
      if (view.selectionModel()->isRowSelected(row)) rows.insert(row);
    }
    return rows;
  }
  // Declared before the view, so it is built first and outlives the view that reads it.
  QStandardItemModel model;
  QTableView view;
};

}  // namespace

class TestListSelection : public QObject {
  Q_OBJECT

 private:
  // Our view over a list of kRows rows, as the window sets it up.
  struct Ours {
    Ours() : model(jobs), selection(new ListSelection(jobs, &model, &view)) {
      std::vector<quillfen::testing::ListedFile> files;
      // Starting at 10 keeps every name two digits long, so text order and number order agree. The
      // sizes run from 1 to 12 bytes, all different, which helps the byte total show up a wrong
      // row.
      for (int i = 0; i < kRows; ++i)
        files.push_back({.path = "/t/" + std::to_string(10 + i), .bytes = std::uint64_t(i + 1)});
      jobs.StartSearch(quillfen::testing::CustomSearch("/t/", "*"), quillfen::testing::Listing(files));
      view.setModel(&model);
      // setModel has just given the view a selection model of its own. It is fetched after that
      // call and deleted only once ours has taken its place, since the view uses it until then.
      QItemSelectionModel* plain = view.selectionModel();
      view.setSelectionModel(selection);
      delete plain;
      view.setSelectionMode(QAbstractItemView::ExtendedSelection);
      view.SetRowSelected([this](int row) { return selection->RowSelected(row); });
      view.resize(400, 500);
      view.show();
    }
    // Asks the list and not the selection model, because the list's marks are what the tests hold
    // to the expected rows.
    std::set<int> Selected() const {
      std::set<int> rows;
      for (std::size_t row = 0; row < jobs.list().size(); ++row) {
        if (jobs.list().Selected(row)) rows.insert(static_cast<int>(row));
      }
      return rows;
    }
    // The order of these members matters: the model is built on the controller, and the selection
    // is handed the addresses of the model and the view. Destruction runs the other way, so the
    // view goes before what it shows.
    JobController jobs;
    ResultModel model;
    ReportView view;
    ListSelection* selection;
  };

 private slots:
  void commandsSelectAsQtsOwnModelDoes_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<std::set<int>>("expected");
    QTest::addColumn<bool>("asQt");  // false where our view moves otherwise (Home, End: rows, not columns)
    std::set<int> allBut4;
    for (int row = 0; row < kRows; ++row) {
      if (row != 4) allBut4.insert(row);
    }
    // The reference return type is spelled out because a plain lambda would return by value, and
    // the columns must be streamed into the row QTest keeps.
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    row("a Shift range shrinks back") << std::vector{Click(2), ShiftClick(5), ShiftClick(3)} << std::set{2, 3} << true;
    row("select all, then Ctrl+click") << std::vector{Press(Qt::Key_A, Qt::ControlModifier), CtrlClick(4)} << allBut4
                                       << true;
    row("Ctrl+click toggles") << std::vector{Click(1), CtrlClick(3), CtrlClick(5), CtrlClick(1)} << std::set{3, 5}
                              << true;
    // The last Ctrl+click leaves the anchor on 5. The range is first 5 to 8, then 5 to 6, while 1
    // and 3 stay throughout.
    row("Shift+click keeps the rows committed before")
        << std::vector{Click(1), CtrlClick(3), CtrlClick(5), ShiftClick(8), ShiftClick(6)} << std::set{1, 3, 5, 6}
        << true;
    row("Shift+click above the anchor over a committed row")
        << std::vector{Click(9), CtrlClick(4), ShiftClick(1), ShiftClick(6)} << std::set{4, 5, 6, 9} << true;
    row("Ctrl+Shift+click extends") << std::vector{Click(2), CtrlClick(7), ShiftClick(9)} << std::set{2, 7, 8, 9}
                                    << true;
    row("Shift+arrows") << std::vector{Click(2), Press(Qt::Key_Down, Qt::ShiftModifier),
                                       Press(Qt::Key_Down, Qt::ShiftModifier), Press(Qt::Key_Up, Qt::ShiftModifier)}
                        << std::set{2, 3} << true;
    // Ctrl+arrow moves the current row without selecting. The selection goes from 2 to 3, then
    // Ctrl+Space on 4 makes it 3 and 4, plain Space adds 5, Ctrl+Space takes 5 away again, and the
    // last one takes away 4.
    row("arrows, Ctrl+arrows and Space")
        << std::vector{Click(2), Press(Qt::Key_Down), Press(Qt::Key_Down, Qt::ControlModifier),
                       Press(Qt::Key_Space, Qt::ControlModifier), Press(Qt::Key_Down, Qt::ControlModifier),
                       Press(Qt::Key_Space), Press(Qt::Key_Space, Qt::ControlModifier),
                       Press(Qt::Key_Up, Qt::ControlModifier), Press(Qt::Key_Space, Qt::ControlModifier)}
        << std::set<int>{3} << true;
    // The range runs from 3 to 11, then turns around the anchor to 0 to 3.
    row("Shift+End, then Shift+Home") << std::vector{Click(3), Press(Qt::Key_End, Qt::ShiftModifier),
                                                     Press(Qt::Key_Home, Qt::ShiftModifier)}
                                      << std::set{0, 1, 2, 3} << false;
    row("a drag, down and back") << std::vector{Click(9), Drag(2, 6), Drag(7, 4)} << std::set{4, 5, 6, 7} << true;
    row("Ctrl+drag from an unselected row selects")
        << std::vector{Click(5), CtrlClick(1), Drag(3, 7, Qt::ControlModifier)} << std::set{1, 3, 4, 5, 6, 7} << true;
    // The row pressed on decides for the whole drag. Rows 2 to 8 and 11 are selected and 4 is
    // among them, so 4 to 10 are cleared. Rows 9 and 10 were not selected and stay so, where a
    // toggle would have selected them.
    row("Ctrl+drag from a selected row deselects")
        << std::vector{Click(2), ShiftClick(8), CtrlClick(11), Drag(4, 10, Qt::ControlModifier)}
        << std::set{2, 3, 11} << true;
    row("a right click keeps a selection it lands in") << std::vector{Click(1), ShiftClick(4), Right(2)}
                                                       << std::set{1, 2, 3, 4} << true;
    row("a right click elsewhere selects its row") << std::vector{Click(1), ShiftClick(4), Right(7)} << std::set{7}
                                                   << true;
    row("a click on a selected row selects it alone") << std::vector{Click(1), ShiftClick(4), Click(3)} << std::set{3}
                                                     << true;
    row("a click below the rows clears") << std::vector{Click(1), ShiftClick(4), Click(kBelowRows)} << std::set<int>{}
                                         << true;
  }

  // Checks the rows, then the list's count and byte total, which must agree with those rows. Only
  // then are the steps repeated on a new Reference, which confirms that the expected set is Qt's
  // answer too.
  void commandsSelectAsQtsOwnModelDoes() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(std::set<int>, expected);
    QFETCH(bool, asQt);
    Ours ours;
    QTRY_VERIFY(!ours.jobs.Busy());
    for (const Step& step : steps) Perform(ours.view, step);
    QCOMPARE(ours.Selected(), expected);
    QCOMPARE(ours.jobs.list().SelectedCount(), expected.size());
    std::uint64_t bytes = 0;
    for (const int row : expected) bytes += ours.jobs.list().Bytes(static_cast<std::size_t>(row));
    QCOMPARE(ours.jobs.list().SelectedBytes(), bytes);
    if (!asQt) return;
    Reference qt;
    for (const Step& step : steps) Perform(qt.view, step);
    QCOMPARE(qt.Selected(), expected);
  }

  // After a sort the list's selection is the committed one: a Shift range
  // then adds to it and shrinks back to it.
  void aShiftRangeAfterAResetKeepsTheScatteredRows() {
    Ours ours;
    QTRY_VERIFY(!ours.jobs.Busy());
    for (const Step& step : {Click(1), CtrlClick(3), CtrlClick(5)}) Perform(ours.view, step);
    QSignalSpy resets(&ours.model, &QAbstractItemModel::modelReset);
    ours.jobs.ColumnClick(quillfen::SortColumn::kName);
    ours.jobs.ColumnClick(quillfen::SortColumn::kName);  // descending: row i is now row 11 - i
    QCOMPARE(resets.count(), 2);
    // Rows 1, 3 and 5 have become 10, 8 and 6: the marks moved with their files.
    QCOMPARE(ours.Selected(), (std::set{6, 8, 10}));
    for (const Step& step : {CtrlClick(1), ShiftClick(3)}) Perform(ours.view, step);
    QCOMPARE(ours.Selected(), (std::set{1, 2, 3, 6, 8, 10}));
    // The range from anchor 1 shrinks from 3 to 2, so only row 3 is given up.
    Perform(ours.view, ShiftClick(2));
    QCOMPARE(ours.Selected(), (std::set{1, 2, 6, 8, 10}));
    // A Shift range reaching over the committed rows gives them back as they were.
    Perform(ours.view, ShiftClick(11));
    // Rows 1 to 11, with 6, 8 and 10 counted once although they were selected before.
    QCOMPARE(ours.jobs.list().SelectedCount(), std::size_t{11});
    Perform(ours.view, ShiftClick(1));
    QCOMPARE(ours.Selected(), (std::set{1, 6, 8, 10}));
  }

  // The buttons' commands and the view's painting read the list.
  void buttonsSelectAndTheViewPaintsTheList() {
    Ours ours;
    QTRY_VERIFY(!ours.jobs.Busy());
    QSignalSpy changes(ours.selection, &QItemSelectionModel::selectionChanged);
    ours.selection->SelectAll();
    QCOMPARE(ours.jobs.list().SelectedCount(), std::size_t{kRows});
    // No row has been clicked yet, so the range starts at row 0.
    Perform(ours.view, ShiftClick(3));  // after select all, as after Ctrl+A: the range alone
    QCOMPARE(ours.Selected(), (std::set{0, 1, 2, 3}));
    ours.selection->SelectNone();
    QCOMPARE(ours.jobs.list().SelectedCount(), std::size_t{0});
    // SelectAll, the Shift+click and SelectNone. The click on row 4 comes after this check and is
    // not counted.
    QCOMPARE(changes.count(), 3);  // once per command
    Perform(ours.view, Click(4));
    // The image is in device pixels and RowPoint in logical ones, hence the scaling by the pixel
    // ratio.
    const QImage shown = ours.view.viewport()->grab().toImage();
    const auto colour = [&](int row) { return shown.pixelColor(RowPoint(ours.view, row) * shown.devicePixelRatio()); };
    QVERIFY(colour(4) != colour(3));
    QCOMPARE(colour(3), colour(5));
  }
};

QTEST_MAIN(TestListSelection)
#include "list_selection_test.moc"
