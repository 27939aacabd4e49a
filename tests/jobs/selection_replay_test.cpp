#include "jobs/selection_replay.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/list_fixture.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// Rows "/r/0".."/r/<count-1>", row i holding 2^i bytes, so that the bytes of
// a selection name its rows.
std::vector<ResultRow> Rows(std::size_t count, ResultRows& store) {
  std::vector<ListedFile> files;
  for (std::size_t i = 0; i < count; ++i)
    files.push_back({.path = "/r/" + std::to_string(i), .bytes = std::uint64_t{1} << i});
  store = MakeRows(files);
  return store.rows;
}

RowSelection Selection(const std::vector<ResultRow>& rows, const std::vector<bool>& flags) {
  RowSelection selection(rows);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) selection.SetRange(rows, i, i + 1, true);
  }
  return selection;
}

std::vector<bool> Flags(const RowSelection& selection) {
  std::vector<bool> flags;
  for (std::size_t i = 0; i < selection.size(); ++i) flags.push_back(selection.Selected(i));
  return flags;
}

// While a job runs, the window changes the selection of the rows it shows
// (`shown` of them) and each change is noted; the job's prepared selection
// (eight rows: the shown ones in their places, or in a new order, or with
// rows added after `limit`) then takes the changes over.
TEST(SelectionReplay, ChangesMadeDuringAJobReachThePreparedSelection) {
  struct Case {
    const char* name;
    std::size_t shown;
    // The changes, made on `now` (the shown selection) and noted.
    std::function<void(SelectionReplay&, RowSelection& now, const std::vector<ResultRow>& rows)> during;
    std::vector<bool> prepared;
    std::size_t limit;
    std::vector<std::uint32_t> from;  // the prepared order: row i was from[i]; empty: the same places
    std::vector<bool> expected;
  };
  const auto range = [](std::size_t first, std::size_t last, bool selected) {
    return [=](SelectionReplay& replay, RowSelection& now, const std::vector<ResultRow>& rows) {
      now.SetRange(rows, first, last, selected);
      replay.NoteRange(first, last, selected, now.size());
    };
  };
  const auto all = [](bool selected) {
    return [=](SelectionReplay& replay, RowSelection& now, const std::vector<ResultRow>&) {
      now.SetAll(selected);
      replay.NoteAll(selected);
    };
  };
  using Changes = std::vector<std::function<void(SelectionReplay&, RowSelection&, const std::vector<ResultRow>&)>>;
  const auto each = [](Changes changes) {
    return [changes](SelectionReplay& replay, RowSelection& now, const std::vector<ResultRow>& rows) {
      for (const auto& change : changes) change(replay, now, rows);
    };
  };
  // A view's change taken back: saved first, changed, restored.
  const auto takenBack = [](std::size_t first, std::size_t last) {
    return [=](SelectionReplay& replay, RowSelection& now, const std::vector<ResultRow>& rows) {
      RowSelection::Saved saved;
      now.Save(first, last, saved);
      now.SetRange(rows, first, last, true);
      replay.NoteRange(first, last, true, now.size());
      replay.NoteRestore(now, saved);
      now.Restore(saved);
    };
  };
  const std::vector<bool> none(8, false);
  const std::vector<std::uint32_t> reversed{7, 6, 5, 4, 3, 2, 1, 0};
  const std::vector<Case> cases{
      {"nothing noted", 8, each({}), {0, 1, 0, 0, 0, 0, 1, 0}, 8, {}, {0, 1, 0, 0, 0, 0, 1, 0}},
      {"a range", 8, range(2, 5, true), none, 8, {}, {0, 0, 1, 1, 1, 0, 0, 0}},
      {"a range cleared", 8, range(1, 3, false), {1, 1, 1, 1, 0, 0, 0, 0}, 8, {}, {1, 0, 0, 1, 0, 0, 0, 0}},
      {"ranges in the order made", 8, each({range(0, 6, true), range(2, 4, false)}), none, 8, {},
       {1, 1, 0, 0, 1, 1, 0, 0}},
      {"select all, then a range cleared", 8, each({all(true), range(0, 2, false)}), none, 8, {},
       {0, 0, 1, 1, 1, 1, 1, 1}},
      {"a range, then select none: the record starts afresh", 8, each({range(3, 5, true), all(false)}),
       {1, 0, 0, 0, 0, 0, 0, 1}, 8, {}, none},
      {"a range over every row is select all", 8, each({range(2, 3, false), range(0, 8, true)}), none, 8, {},
       std::vector<bool>(8, true)},
      // An undo: five rows shown, three added selected after them.
      {"select none leaves the added rows", 5, all(false), {1, 1, 0, 0, 1, 1, 1, 1}, 5, {}, {0, 0, 0, 0, 0, 1, 1, 1}},
      {"select all among the shown rows", 5, all(true), {0, 0, 0, 0, 0, 1, 1, 1}, 5, {}, std::vector<bool>(8, true)},
      {"a range of the shown rows leaves the added ones", 5, range(3, 5, false), std::vector<bool>(8, true), 5,
       {}, {1, 1, 1, 0, 0, 1, 1, 1}},
      {"a change taken back", 8, takenBack(0, 4), none, 8, {}, none},
      {"a change taken back over rows selected before it", 8, each({range(1, 3, true), takenBack(0, 5)}), none, 8, {},
       {0, 1, 1, 0, 0, 0, 0, 0}},
      {"a change taken back among added rows", 5, takenBack(1, 3), {0, 0, 0, 0, 0, 1, 1, 1}, 5, {},
       {0, 0, 0, 0, 0, 1, 1, 1}},
      // A sort: the prepared rows are in a new order.
      {"a range follows its rows into a new order", 8, range(0, 3, true), none, 8, reversed,
       {0, 0, 0, 0, 0, 1, 1, 1}},
      {"select all needs no order", 8, all(true), none, 8, reversed, std::vector<bool>(8, true)},
      {"ranges after select none, into a new order", 8, each({all(false), range(6, 8, true)}),
       std::vector<bool>(8, true), 8, {2, 0, 6, 1, 7, 3, 4, 5}, {0, 0, 1, 0, 1, 0, 0, 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResultRows shownStore;
    const std::vector<ResultRow> shownRows = Rows(test.shown, shownStore);
    RowSelection now(shownRows);
    SelectionReplay replay;
    test.during(replay, now, shownRows);

    ResultRows store;
    std::vector<ResultRow> rows = Rows(8, store);
    if (!test.from.empty()) {
      std::vector<ResultRow> reordered;
      for (const std::uint32_t i : test.from) reordered.push_back(rows[i]);
      rows = reordered;
    }
    RowSelection prepared = Selection(rows, test.prepared);
    const ResultList list;  // no folder rows: select all selects every row
    if (test.from.empty()) {
      replay.Replay(list, prepared, rows, test.limit);
    } else {
      replay.ReplayInOrder(list, prepared, rows, test.from);
    }
    EXPECT_EQ(Flags(prepared), test.expected);
    std::size_t count = 0;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      count += test.expected[i] ? 1 : 0;
      bytes += test.expected[i] ? rows[i].bytes : 0;
    }
    EXPECT_EQ(prepared.Count(), count);
    EXPECT_EQ(prepared.Bytes(), bytes);
    EXPECT_TRUE(replay.empty());  // replayed once, then forgotten
  }
}

TEST(SelectionReplay, ARestoreSavedFromAnotherListNotesNothing) {
  ResultRows store;
  const std::vector<ResultRow> rows = Rows(8, store);
  RowSelection other(std::vector<ResultRow>(rows.begin(), rows.begin() + 4));
  RowSelection::Saved saved;
  other.Save(0, 4, saved);
  RowSelection now(rows);
  now.SetAll(true);
  SelectionReplay replay;
  replay.NoteRestore(now, saved);
  EXPECT_TRUE(replay.empty());
  // Clear forgets what was noted.
  replay.NoteRange(1, 2, true, 8);
  ASSERT_FALSE(replay.empty());
  replay.Clear();
  RowSelection prepared(rows);
  replay.Replay(ResultList{}, prepared, rows, 8);
  EXPECT_EQ(prepared.Count(), 0u);
}

// A select all made while a sort or an undo prepared the selection leaves
// out what the list's own select all leaves out: a folder row holding a
// mount point.
TEST(SelectionReplay, ASelectAllReplayedLeavesUnremovableRowsOut) {
  ResultRows rows = MakeRows({{.path = "/r/a", .bytes = 1},
                              {.path = "/r/m/", .bytes = 2},
                              {.path = "/r/b", .bytes = 4},
                              {.path = "/r/c/", .bytes = 8}});
  rows.folders.Add(rows.rows[1].path, {.bytes = 2, .files = 1, .folders = 0, .holdsMount = true});
  rows.folders.Add(rows.rows[3].path, {.bytes = 8, .files = 1, .folders = 0});
  rows.folders.Seal();
  ResultList list;
  list.Adopt(std::move(rows));
  const auto selectedPaths = [](const std::vector<ResultRow>& shown, const RowSelection& selection) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (selection.Selected(i)) paths.emplace_back(shown[i].Path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  const std::vector<std::string> removable{"/r/a", "/r/b", "/r/c/"};

  // A sort by size, descending, during which the user selects all.
  SortedCopy sorted = SortCopy(list.Rows(), SortColumn::kSize, true, list.Ranked());
  RowSelection carried(sorted.rows, list.Selection(), sorted.from);
  SelectionReplay replay;
  replay.NoteAll(true);
  replay.ReplayInOrder(list, carried, sorted.rows, sorted.from);
  EXPECT_EQ(selectedPaths(sorted.rows, carried), removable);
  EXPECT_EQ(carried.Bytes(), 13u);
  list.TakeOrder(std::move(sorted), std::move(carried));
  EXPECT_EQ(list.SelectedRowCount().bytes, 13u);
  EXPECT_EQ(list.SelectedFolders(), 1u);

  // An undo that adds a row, during which the user selects none, then all.
  list.SelectNone();
  RowSelection before = list.Selection();
  const std::vector<ResultList::AddedRow> added{{.path = "/r/d", .facts = {.bytes = 16}}};
  ResultList::Appended appended = list.PrepareAppend(added, std::move(before));
  replay.NoteAll(false);
  replay.NoteAll(true);
  replay.Replay(list, appended.selection, appended.rows, appended.from);
  EXPECT_EQ(selectedPaths(appended.rows, appended.selection),
            (std::vector<std::string>{"/r/a", "/r/b", "/r/c/", "/r/d"}));
}

}  // namespace
}  // namespace quillfen
