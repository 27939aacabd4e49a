#include "jobs/selection_replay.h"

#include <algorithm>
#include <utility>

namespace quillfen {

void SelectionReplay::NoteRange(std::size_t first, std::size_t last, bool selected, std::size_t size) {
  if (first == 0 && last >= size) {
    NoteAll(selected);
    return;
  }
  if (first < last) changes_.push_back({.first = first, .last = last, .selected = selected});
}

void SelectionReplay::NoteAll(bool selected) {
  changes_.assign(1, Change{.first = 0, .last = kAllRows, .selected = selected});
}

void SelectionReplay::NoteRestore(const RowSelection& current, const RowSelection::Saved& saved) {
  if (saved.rows != current.size()) return;
  std::size_t row = saved.FirstRow();
  const std::size_t end = saved.EndRow();
  while (row < end) {
    if (current.Selected(row) == saved.Selected(row)) {
      ++row;
      continue;
    }
    // One run: with rows 0 to 3 now 0110 and saved as 0001, this notes [1, 3) unselected, then [3,
    // 4) selected.
    const bool selected = saved.Selected(row);
    const std::size_t first = row;
    while (row < end && saved.Selected(row) == selected && current.Selected(row) != selected) ++row;
    NoteRange(first, row, selected, current.size());
  }
}

SelectionReplay::LinkedChanges SelectionReplay::Replay(const ResultList& list, RowSelection& selection,
                                                       const std::vector<ResultRow>& rows, std::size_t limit) {
  return Apply(list, selection, rows, nullptr, limit);
}

void SelectionReplay::ReplayInOrder(const ResultList& list, RowSelection& selection,
                                    const std::vector<ResultRow>& rows, const std::vector<std::uint32_t>& from) {
  // Select all or none is one step and needs no map.
  const bool ranges =
      std::any_of(changes_.begin(), changes_.end(), [](const Change& change) { return change.last != kAllRows; });
  std::vector<std::uint32_t> to;
  if (ranges) {
    to.resize(from.size());
    for (std::size_t i = 0; i < to.size(); ++i) to[from[i]] = static_cast<std::uint32_t>(i);
  }
  // The list's own tally followed the same changes: the sorted list keeps it.
  Apply(list, selection, rows, ranges ? &to : nullptr, rows.size());
}

SelectionReplay::LinkedChanges SelectionReplay::Apply(const ResultList& list, RowSelection& selection,
                                                      const std::vector<ResultRow>& rows,
                                                      const std::vector<std::uint32_t>* to, std::size_t limit) {
  const std::vector<Change> changes = std::exchange(changes_, {});
  LinkedChanges linked;
  RowSelection::LinkedTurns turns;
  // One range turns its rows one way: its turns in order are those of one side.
  const auto setRange = [&](std::size_t first, std::size_t last, bool selected) {
    selection.SetRange(rows, first, last, selected, linked.recount ? nullptr : &turns);
    for (const std::uint32_t path : selected ? turns.entered : turns.left) linked.turns.emplace_back(path, selected);
    turns.clear();
  };
  for (const Change& change : changes) {
    if (change.last == kAllRows) {
      linked.recount = true;
      linked.turns.clear();
      if (change.selected) {
        list.SelectAllIn(selection, rows, limit);
      } else if (limit >= selection.size()) {
        selection.SetAll(false);
      } else {
        selection.SetRange(rows, 0, limit, false);
      }
      continue;
    }
    const std::size_t last = std::min(change.last, limit);
    if (to == nullptr) {
      if (change.first < last) setRange(change.first, last, change.selected);
      continue;
    }
    // A range of k rows lands in k places of the new order.
    for (std::size_t row = change.first; row < std::min(last, to->size()); ++row) {
      setRange((*to)[row], (*to)[row] + 1, change.selected);
    }
  }
  return linked;
}

}  // namespace quillfen
