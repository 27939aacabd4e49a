#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/undo_pass.h"

namespace quillfen {

// The last trash pass, kept in the user's state folder ("last-trash-pass")
// so that its undo outlives the program: written atomically (a new file,
// flushed, then renamed over the old), readable by the user alone, until the
// next trash pass replaces it or an undo uses it.

// What the record offers, read from its first line alone.
struct SavedPassSummary {
  std::size_t rows = 0;
  std::size_t files = 0;    // file rows, and the files inside folder rows
  std::size_t folders = 0;  // folder rows
  std::uint64_t bytes = 0;
};

// Writes `pass` as the record in `folder` (made, private, when missing); a
// pass without rows removes the record. 0 or an errno value.
int SaveTrashPass(const std::string& folder, const TrashPass& pass);

// As SaveTrashPass, for what an undo of `pass` left: only while the record
// in `folder` is still that pass's (its id), so that an undo that ends
// after a newer pass leaves the newer pass's record alone. 0 also when the
// record is another pass's, or gone.
int ReplaceUndoneTrashPass(const std::string& folder, const TrashPass& pass);

// A new pass's number for its record: never 0.
std::uint64_t NewPassId();

// The record's counts, without reading its rows; nothing when there is no
// record (or it is not one).
std::optional<SavedPassSummary> SavedTrashPass(const std::string& folder);

// The whole record, its rows with their places in the trash reopened (rows
// whose trash cannot be opened keep no place, and an undo leaves them).
// Nothing when there is no record; errno when it cannot be read.
std::optional<TrashPass> LoadTrashPass(const std::string& folder, int& error);

}  // namespace quillfen
