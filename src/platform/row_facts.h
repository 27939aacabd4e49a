#pragma once

#include <climits>
#include <cstdint>

#include "platform/file_identity.h"

namespace quillfen {

// A modification time never read: sorts before every real time.
inline constexpr std::int64_t kUnknownModified = INT64_MIN;

// What a search learnt of a listed file or folder, beside its path. Every
// shape a row takes (the list's row, a row put back after an undo, a
// removal item, a trash pass's row, a file the journal names) carries these
// as one member, copied whole from shape to shape, so that a fact added here
// travels from the search to the list, the removal, the trash pass record
// and the journal. (Whether a row is a folder row is written in its path,
// which ends in '/', and each shape keeps it the way it needs.)
struct RowFacts {
  std::uint64_t bytes = 0;  // a file's size; a folder row's, the bytes of the files it holds
  FileIdentity identity{};  // the file's device and inode when listed, checked before any removal
  // Its birth or change time when listed, checked with the identity: a new
  // file given the listed one's inode number has another. Every row a search
  // makes has one; a row back from the trash keeps it only where it is a
  // birth time (the moves set a change time), and a row without one is
  // checked by its identity alone, as rows were before stamps.
  ListedStamp stamp{};
  // When it was last modified, in seconds since 1970 (a folder row: the
  // newest of itself and of every folder and regular file below it), or
  // kUnknownModified where no walk read it (a row put back from a trash
  // pass record written before records kept times). Whole seconds: what the list
  // shows and sorts by, at 64 bits so that no date is out of range.
  std::int64_t modified = kUnknownModified;
  // What it takes on disk (allocated blocks, in bytes); a folder row's, that
  // of the files it holds, a file with several links once. Zero where it
  // was not known (a row back from a journal).
  std::uint64_t disk = 0;
};

}  // namespace quillfen
