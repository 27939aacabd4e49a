#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/list_step.h"
#include "core/removal_pass.h"
#include "core/result_list.h"
#include "core/undo_pass.h"

namespace quillfen {

// What a removal pass over a list's selected rows comes to, all of it made
// by the thread that ran the pass: the list's owner only takes it over.
struct SelectedRemoval {
  std::vector<RemovalItem> items;  // the selected rows, from the top down
  RemovalOutcome outcome;
  std::size_t removed = 0;  // the items of outcome.gone, whose rows leave the list
  // What went, as CountOf counts it (outcome.count): files, those inside
  // folder rows included (also from a folder row a stop or failure ended
  // midway), their bytes, and the folders of the folder rows removed whole.
  RowCount removedCount;
  // What an undo of the pass puts back: each item removed into a place of
  // its own in the trash (a row whose file an earlier row took, the same
  // file by another path, has none). Made ready before the first file
  // moves, so that no file reaches the trash unrecorded.
  TrashPass trashed;
  // The rows that stay; none when they could not be made (out of memory),
  // and TakeRemoval drops the removed rows itself.
  std::optional<ResultList::KeptRows> kept;
  // Why the caller could not keep the record of the pass for a later undo
  // (errno), or 0.
  int recordError = 0;
  // How much the free space of the file systems the pass removed from grew
  // while it ran, as measured (a permanent pass; other writers move it
  // too); nothing where it was not measured.
  std::optional<std::int64_t> freeSpaceGain = std::nullopt;
};

// Removes the files of `list`'s selected rows from the top down, all to the
// trash or all for good (RemoveItems), and makes what the list becomes.
// The list must not change meanwhile. Whatever goes wrong (a `remove` that
// throws, no memory) ends the pass at the file at hand, as a refused file
// does, and outcome.failure says why; nothing leaves this function.
SelectedRemoval RemoveSelected(const ResultList& list, bool recycle, const PassRemover& remover,
                               const std::atomic<bool>* stop,
                               const std::function<void(const RemovalProgress&)>& progress,
                               const BeforeListStep& beforeStep = {}, bool keepGoing = false) noexcept;

// What removing the selected rows of a list takes, counted as a pass's
// outcome counts what went (CountOf), without the rows a pass would skip.
using RemovalSize = RowCount;
// ResultList::SelectedRowCount: the selection's own totals, and a step per
// selected folder row.
RemovalSize SelectedRemovalSize(const ResultList& list);

// Puts the rows the pass kept in place of `list`'s, in constant time. When
// they could not be made, drops the removed rows here instead (a walk of
// every row).
ResultList::Discarded TakeRemoval(ResultList& list, SelectedRemoval& removal);

}  // namespace quillfen
