#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/folder_table.h"
#include "core/link_table.h"
#include "core/removal_pass.h"
#include "platform/file_identity.h"
#include "platform/row_facts.h"
#include "platform/trash_placement.h"

namespace quillfen {

// One file of a trash pass, as an undo needs it: the row it had in the list,
// and where it went.
struct TrashedRow {
  std::string path;  // the listed full path (raw bytes; a folder row's ends in '/')
  RowFacts facts;
  std::shared_ptr<const TrashPlacement> placement = nullptr;
  // For a folder row: what the folder held as the search counted it, which
  // the row shows again once back (its bytes are the facts' bytes).
  FolderContents contents = {};
  // The files with several links the row holds, and how many of their
  // links: what the list counts again once the row is back, so that what
  // removing rows frees stays true.
  std::vector<LinkedFile> links = {};

  // Whether the row is a folder row, moved whole.
  bool Folder() const { return path.ends_with('/'); }
};

// The record row of a list's row `row`, not placed yet: a folder row keeps
// what it holds.
TrashedRow RecordRow(const ResultList& list, std::size_t row);

// The files of a trash pass that an undo puts back, in the order moved, and their bytes.
struct TrashPass {
  std::vector<TrashedRow> rows;
  std::uint64_t bytes = 0;
  // Where the rows were listed: the searched folder (ending with '/') and
  // its identity then, which an undo reaches their folders from.
  std::string startFolder;
  FileIdentity startIdentity;
  // The pass's own number, which its saved record carries: an undo rewrites
  // or removes the record only while it is still this pass's. 0: not known
  // (a record written before records had one).
  std::uint64_t id = 0;
};

// What rows of a trash pass come to for the user: the file rows and the
// files inside the folder rows, and the folder rows, each moved whole.
struct TrashedCounts {
  std::size_t files = 0;
  std::size_t folders = 0;
};
// Of the rows `indices` of `rows` (all of them when null).
TrashedCounts CountTrashed(const std::vector<TrashedRow>& rows, const std::vector<std::size_t>* indices = nullptr);

// Puts one file back; on failure it stays in the trash and the
// result says why.
using RestoreFunction = std::function<RemovalResult(const TrashedRow& row)>;

struct UndoOutcome {
  std::vector<std::size_t> restored;  // indices of the rows whose files came back, in the order restored
  std::size_t failed = 0;             // files that stayed in the trash
  // Indices of the failed rows that may come back another time (their
  // place was taken, their folder changed, a system error): all but those
  // no longer in the trash.
  std::vector<std::size_t> retry;
  std::optional<RemovalFailure> firstFailure;
  bool stopped = false;  // asked to stop before the end
};

// Puts the rows' files back, last first (the pass in reverse), each on its
// own: a file that cannot come back stays in the trash and the others still
// go on. `stop` ends the undo after the current file. `outcome` is kept up
// to date file by file, so that it tells what came back also when `restore`
// throws.
void RestoreRows(const std::vector<TrashedRow>& rows, const RestoreFunction& restore, const std::atomic<bool>* stop,
                 const std::function<void(const RemovalProgress&)>& progress, UndoOutcome& outcome);

// The rows of `rows` at `restored` (an undo's outcome), in that order, as a
// list takes them back (a folder row as a folder row, with what it holds).
// They point into `rows`.
std::vector<ResultList::AddedRow> RowsBack(const std::vector<TrashedRow>& rows,
                                           const std::vector<std::size_t>& restored);

// Moves out of `rows`, in their order, those an undo with `outcome` left in
// the trash to be tried again: those it never tried (a stop ended it; rows
// are tried last first, so they are the first ones) and those of
// outcome.retry. The rows it restored stay in `rows`.
TrashPass TakeNotRestored(std::vector<TrashedRow>& rows, const UndoOutcome& outcome);

// Puts files back that a trash pass took from below `startFolder` (which the
// search found with `startIdentity`): each into the very folder it left,
// reached without following links, never over an existing name. For one
// undo, on one thread.
RestoreFunction ListedFileRestoration(std::string startFolder, FileIdentity startIdentity);

}  // namespace quillfen
