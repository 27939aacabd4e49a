#include "actions/pass_recovery.h"

#include <exception>
#include <utility>

#include "actions/trash_emptying.h"
#include "core/trash_pass_record.h"
#include "core/undo_pass.h"
#include "platform/trash_directory.h"
#include "platform/undo_journal.h"

namespace quillfen {
namespace {

// The record a killed trash pass would have written, as the pass writes
// it: in the order moved, under the pass's own number.
TrashPass RecordOf(const RecoveredTrashPass& recovered) {
  TrashPass pass{.rows = {},
                 .bytes = 0,
                 .startFolder = recovered.startFolder,
                 .startIdentity = recovered.startIdentity,
                 .id = recovered.pass};
  pass.rows.reserve(recovered.items.size());
  for (const RecoveredItem& item : recovered.items) {
    pass.bytes += item.facts.bytes;
    pass.rows.push_back(TrashedRow{.path = item.listedPath,
                                   .facts = item.facts,
                                   .placement = item.placement,
                                   .contents = {.bytes = item.facts.bytes, .files = item.files}});
  }
  return pass;
}

// Drops from the record of `left.record` the files the killed undo had
// begun to move out and that are no longer in the trash. False when the
// record could not be read or written (the undo's journal then waits).
bool FinishUndo(const std::string& stateFolder, const LeftUndo& left) {
  int error = 0;
  std::optional<TrashPass> pass = LoadTrashPass(stateFolder, error);
  if (error != 0) return false;
  if (!pass || pass->id != left.record) return true;  // a newer pass's record, or none: nothing of it is left
  TrashPass rest{.rows = {},
                 .bytes = 0,
                 .startFolder = std::move(pass->startFolder),
                 .startIdentity = pass->startIdentity,
                 .id = pass->id};
  for (TrashedRow& row : pass->rows) {
    const TrashPlacement* place = row.placement.get();
    const bool noted = place != nullptr && place->directory != nullptr &&
                       left.noted.contains({place->directory->path(), place->trashName});
    if (noted && place->directory->ClearLeftInfo(place->trashName, place->isFolder)) continue;
    rest.bytes += row.facts.bytes;
    rest.rows.push_back(std::move(row));
  }
  return ReplaceUndoneTrashPass(stateFolder, rest) == 0;
}

}  // namespace

RecoveryReport RecoverPasses(const std::string& stateFolder) {
  if (stateFolder.empty()) return {};
  RecoveryReport report = RecoverRemovals(stateFolder, [&](const RecoveredTrashPass& recovered) {
    try {
      return SaveTrashPass(stateFolder, RecordOf(recovered)) == 0;
    } catch (...) {
      return false;  // no memory for the record: the journal stays for the next start
    }
  });
  FinishLeftUndos(stateFolder, [&](const LeftUndo& left) {
    try {
      return FinishUndo(stateFolder, left);
    } catch (...) {
      return false;
    }
  });
  // An emptying cut short: the record loses the items already gone. One
  // that fails keeps its mark, and is tidied at a later start.
  TidyEmptiedRecord(stateFolder);
  return report;
}

}  // namespace quillfen
