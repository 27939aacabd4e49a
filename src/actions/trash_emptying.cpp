/*
 * Empties the items of a trash pass out of the trash and keeps the saved record in step with what
 * remains there. RunEmptying sets a mark file, works through the rows, saves those left as the
 * record, and clears the mark only once that save succeeded. A run cut off in between leaves the
 * mark, by which TidyEmptiedRecord knows to check the record's rows against the trash.
 */
#include "actions/trash_emptying.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/failure_reason.h"
#include "core/trash_pass_record.h"
#include "platform/error_codes.h"
#include "platform/trash_directory.h"
#include "platform/trash_emptying.h"

namespace quillfen {
namespace {

// Lies in the state folder while an emptying runs: a start that finds it
// knows the record may name items already gone.
constexpr const char* kMarkName = "emptying-last-pass";

std::string MarkPath(const std::string& stateFolder) {
  return stateFolder + (stateFolder.ends_with('/') ? "" : "/") + kMarkName;
}

void Mark(const std::string& stateFolder) {
  // The temporary stream creates an empty file and closes it at once; only the file's existence
  // counts.
  std::ofstream(MarkPath(stateFolder), std::ios::binary | std::ios::trunc);
}

void Unmark(const std::string& stateFolder) {
  // A failed removal is ignored: a mark left behind only makes TidyEmptiedRecord check the rows
  // once more.
  std::error_code ignored;
  std::filesystem::remove(MarkPath(stateFolder), ignored);
}

std::string ItemPath(const TrashPlacement& placement) {
  // A directory "/t" and the name "a.txt" give "/t/files/a.txt"; without a directory the path is
  // relative.
  std::string path = placement.directory ? placement.directory->path() : std::string();
  if (!path.empty() && !path.ends_with('/')) path += '/';
  return path + "files/" + placement.trashName;
}

// Empties the rows one by one, moving those still in the trash to `run.left`.
void EmptyRows(std::vector<TrashedRow>& rows, const PassHooks& hooks, EmptyingRun& run) {
  RemovalProgress progress{.total = rows.size()};
  for (const TrashedRow& row : rows) progress.bytesTotal += row.facts.bytes;
  std::size_t next = 0;
  for (; next < rows.size(); ++next) {
    if (hooks.stop != nullptr && hooks.stop->load()) {
      run.stopped = true;
      break;
    }
    TrashedRow& row = rows[next];
    // Copied now, because the row may be moved to `run.left` before the progress is counted.
    const std::uint64_t rowBytes = row.facts.bytes;
    const TrashEmptyingOutcome outcome = row.placement ? EmptyTrashedItem(*row.placement, hooks.stop)
                                                       : TrashEmptyingOutcome{.kind = TrashEmptyingOutcome::Kind::kGone};
    using Kind = TrashEmptyingOutcome::Kind;
    // Added before the outcome is looked at, so what a stopped or failed item reports as deleted
    // counts too.
    run.files += outcome.files;
    run.bytes += outcome.bytes;
    switch (outcome.kind) {
      case Kind::kEmptied:
        if (row.Folder()) ++run.folders;
        break;
      case Kind::kGone:
      case Kind::kNotOurs:
        // Not moved to `run.left`, so the row drops out of the saved record.
        ++run.leftAlone;
        break;
      case Kind::kStopped:
        run.stopped = true;
        run.left.rows.push_back(std::move(row));
        break;
      // Only a row with a placement can get here, since one without counts as kGone; the
      // dereferences below rely on that. The row stays in the record, so it can be tried again.
      case Kind::kFailed:
        ++run.failed;
        if (!run.firstFailure) {
          run.firstFailure = RemovalFailure{
              .path = ItemPath(*row.placement),
              .error = RemovalError{.cause = outcome.code == ESTALE ? RemovalCause::kNotListedFile : RemovalCause::kSystem,
                                    .action = RemovalAction::kDelete,
                                    .code = outcome.code,
                                    .path = ItemPath(*row.placement),
                                    .journal = {},
                                    .keptAs = {}}};
        }
        run.left.rows.push_back(std::move(row));
        break;
    }
    ++progress.done;
    progress.bytesDone += rowBytes;
    if (hooks.progress) hooks.progress(progress);
    // The break inside the switch left only the switch. The stopped row is already in `run.left`,
    // so `next` must step past it: a stop at index 2 of 5 leaves indexes 3 and 4 for the loop
    // below.
    if (outcome.kind == Kind::kStopped) {
      ++next;
      break;
    }
  }
  for (; next < rows.size(); ++next) run.left.rows.push_back(std::move(rows[next]));
}

}  // namespace

EmptyingRun RunEmptying(std::optional<TrashPass> pass, const std::string& stateFolder,
                        const PassHooks& hooks) noexcept {
  EmptyingRun run;
  try {
    if (!pass && !stateFolder.empty()) pass = LoadTrashPass(stateFolder, run.readError);
    if (run.readError != 0) return run;
    if (!pass || pass->rows.empty()) {
      run.nothing = true;
      return run;
    }
    // Must come before the first item is deleted, as from then on the record may name items that
    // are gone.
    if (!stateFolder.empty()) Mark(stateFolder);
    // What is left keeps the pass's folder and id, so it is saved as the same pass with fewer
    // rows.
    run.left.startFolder = pass->startFolder;
    run.left.startIdentity = pass->startIdentity;
    run.left.id = pass->id;
    EmptyRows(pass->rows, hooks, run);
  } catch (...) {
    // Out of memory midway: what is left stays in the trash, and the record
    // as it was, which the next start tidies.
    run.stopped = true;
    // Building the reason can itself run out of memory, and nothing may leave a noexcept function.
    try {
      if (!run.firstFailure) run.firstFailure = RemovalFailure{.path = "", .error = FailureReason(std::current_exception())};
    } catch (...) {
    }
    return run;
  }
  for (const TrashedRow& row : run.left.rows) run.left.bytes += row.facts.bytes;
  if (!stateFolder.empty()) {
    run.writeError = ReplaceUndoneTrashPass(stateFolder, run.left);
    if (run.writeError == 0) Unmark(stateFolder);
  }
  return run;
}

PassSummary SummaryOf(const EmptyingRun& run) {
  return {
      .kind = PassSummary::Kind::Emptied,
      .files = run.files,
      .bytes = run.bytes,
      .stopped = run.stopped,
      .folders = run.folders,
      .leftAlone = run.leftAlone,
      .leftInTrash = run.failed,
  };
}

int TidyEmptiedRecord(const std::string& stateFolder) noexcept {
  try {
    std::error_code error;
    if (!std::filesystem::exists(MarkPath(stateFolder), error)) return 0;
    int readError = 0;
    std::optional<TrashPass> pass = LoadTrashPass(stateFolder, readError);
    // Returning here keeps the mark, so a later call tries again; a failed write below does the
    // same.
    if (readError != 0) return readError;
    if (pass) {
      TrashPass kept;
      kept.startFolder = pass->startFolder;
      kept.startIdentity = pass->startIdentity;
      kept.id = pass->id;
      for (TrashedRow& row : pass->rows) {
        // A row without a placement cannot be looked up in the trash, so it goes as well.
        if (!row.placement || !StillTrashed(*row.placement)) continue;
        kept.bytes += row.facts.bytes;
        kept.rows.push_back(std::move(row));
      }
      if (const int written = ReplaceUndoneTrashPass(stateFolder, kept); written != 0) return written;
    }
    Unmark(stateFolder);
    return 0;
  } catch (...) {
    return ENOMEM;
  }
}

}  // namespace quillfen
