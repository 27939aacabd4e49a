#include "jobs/undo_job.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillfen {
namespace {

// The undo's list was made from the selection as the undo began; the
// changes made meanwhile reach its selection, and what the selected rows
// free follows them. Rows: x1 and x2, each a link of a file of two (F, G);
// x3, F's other link, comes back.
TEST(TakeUndo, WhatTheSelectionFreesFollowsTheChangesMadeDuringTheUndo) {
  const LinkedFile f{.identity = {.device = 1, .inode = 10}, .disk = 4096, .links = 2, .inside = 1};
  const LinkedFile g{.identity = {.device = 1, .inode = 11}, .disk = 8192, .links = 2, .inside = 1};
  struct Case {
    const char* name;
    // The changes the window makes during the undo, on rows x1 (0) and x2 (1).
    std::vector<std::pair<std::size_t, bool>> during;
    bool selectAll;  // a select all made after them
    std::uint64_t freed;
  };
  const Case cases[] = {
      {"nothing changed: x2 and x3", {}, false, 0},
      {"x1 for x2: F's links all selected", {{0, true}, {1, false}}, false, 4096},
      {"x2 left: x3 alone", {{1, false}}, false, 0},
      {"select all", {{1, false}}, true, 4096},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResultRows rows;
    for (const auto& [name, file] : {std::pair{"/r/x1", f}, std::pair{"/r/x2", g}}) {
      const ResultRow& row = rows.rows.emplace_back(StoreRow(
          rows.paths, {.facts = {.bytes = 1, .identity = {.device = 9, .inode = rows.rows.size() + 1}, .disk = file.disk},
                       .linked = true},
          name));
      rows.links.Add(row.path, file);
    }
    rows.links.Seal();
    ResultList list;
    list.Adopt(std::move(rows));
    list.SetSelectedRange(1, 2, true);

    const std::vector<LinkedFile> back{f};
    UndoEnd end;
    end.appended = list.PrepareAppend(
        {{.path = "/r/x3", .facts = {.bytes = 1, .identity = {.device = 9, .inode = 3}, .disk = 4096}, .links = back}},
        list.Selection());
    SelectionReplay replay;
    for (const auto& [row, selected] : test.during) {
      list.SetSelectedRange(row, row + 1, selected);
      replay.NoteRange(row, row + 1, selected, list.size());
    }
    if (test.selectAll) {
      list.SelectAll();
      replay.NoteAll(true);
    }
    TakeUndo(list, end, replay);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.SelectedRowCount().freed, test.freed);
    EXPECT_EQ(list.Count().freed, 4096u);  // F's links are all in the list; G's are not
  }
}

}  // namespace
}  // namespace quillfen
