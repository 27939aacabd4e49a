#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/result_list.h"
#include "core/result_row.h"
#include "core/row_selection.h"

namespace quillfen {

// The selection changes made while a worker prepares the list's next state
// from a copy of the selection (a sort, an undo), in the rows as they are
// shown meanwhile: replayed on the prepared selection when it is taken over,
// so that what the user selected during the job still counts. Selecting all
// or none starts the record afresh. No threads: the list's owner notes and
// replays.
class SelectionReplay {
 public:
  // Forgets what was noted: the next preparation starts from the selection as it is now.
  void Clear() { changes_.clear(); }
  bool empty() const { return changes_.empty(); }

  // Rows [first, last) of a list of `size` rows became selected or not.
  void NoteRange(std::size_t first, std::size_t last, bool selected, std::size_t size);
  // Every row became selected or not.
  void NoteAll(bool selected);
  // A restore of `saved` about to be made on `current`: noted as the runs of
  // rows it changes, a row at a time over the saved rows. A set saved from a
  // selection of another size changes nothing, and nothing is noted.
  void NoteRestore(const RowSelection& current, const RowSelection::Saved& saved);

  // What a replay changed of the linked rows: their path indices, in the
  // order they turned (true: became selected); or, when a select all or
  // none was replayed, only that what the selection holds of them must be
  // counted again.
  struct LinkedChanges {
    std::vector<std::pair<std::uint32_t, bool>> turns;
    bool recount = false;
  };
  // Replays the changes on `selection`, made for `rows` (those of `list`,
  // then maybe more), each row in its own place; rows from `limit` on (rows
  // the job added) are not touched. A select all selects what the list's
  // own select all would. Then forgets them.
  LinkedChanges Replay(const ResultList& list, RowSelection& selection, const std::vector<ResultRow>& rows,
                       std::size_t limit);
  // The same for `rows` in a new order, row i of which was row from[i]: a
  // range of k rows costs k steps and, once, a map from old places to new.
  void ReplayInOrder(const ResultList& list, RowSelection& selection, const std::vector<ResultRow>& rows,
                     const std::vector<std::uint32_t>& from);

 private:
  static constexpr std::size_t kAllRows = SIZE_MAX;
  struct Change {
    std::size_t first;
    std::size_t last;  // kAllRows: every row
    bool selected;
  };
  // Each row r of a change is row to[r] of `rows` (r itself without `to`).
  LinkedChanges Apply(const ResultList& list, RowSelection& selection, const std::vector<ResultRow>& rows,
                      const std::vector<std::uint32_t>* to, std::size_t limit);

  std::vector<Change> changes_;
};

}  // namespace quillfen
