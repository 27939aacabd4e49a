#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_handle.h"
#include "platform/file_identity.h"

namespace quillfen {

// The write-ahead log of one removal pass, so that a pass that never ends
// (a kill, a crash, a power cut) is finished or undone at the next start
// (RecoverRemovals). One journal serves one pass, on one thread.
//
// The file lives in the user's state folder as "removal-<pass>.journal"
// and holds the start folder (its real path and identity) and one record
// per file the pass is about to remove: its path below the start folder and
// its identity. Records are written ahead in groups and flushed to the disk
// (fdatasync) once per group, before the first file of the group moves, as
// a database commits its log. A pass for good replaces the file atomically
// with each group, so it never holds more than one group. A trash pass
// appends each group instead: a recovery makes the record of every file its
// pass moved into the trash, so that the undo of a killed pass is offered
// as any other's. A file moved aside for deletion takes a name made from
// the pass and its record's number (AsideName), which is how a recovery
// finds it. A file going to the trash has its name there noted before its
// info file is made.
//
// While the pass runs its journal is locked (flock), from before it has its
// name: a recovery in another process leaves it alone. The journal is
// removed when the pass ends, unless an item could not be put back (Keep):
// it then stays until a recovery puts that item back.
class RemovalJournal {
 public:
  enum class Mode : std::uint8_t { kDelete, kTrash };

  // Files written ahead per group.
  static constexpr std::size_t kGroupSize = 1024;

  // Starts the journal of a pass in `folder` (made, private, when missing).
  // `startPath`: the start folder's real path (absolute, no links), with or
  // without a trailing '/'. Returns 0 or an errno value.
  // `opened` (a test's seam) runs each time a new file of the journal is
  // open and not yet locked.
  static int Open(const std::string& folder, Mode mode, std::string_view startPath, FileIdentity start,
                  std::unique_ptr<RemovalJournal>& journal, std::function<void()> opened = {});

  ~RemovalJournal();
  RemovalJournal(const RemovalJournal&) = delete;
  RemovalJournal& operator=(const RemovalJournal&) = delete;

  // The name a file of record `index` takes while it is moved aside.
  std::string AsideName(std::size_t index) const;

  // Begins a new group at record `first` (every record before it is settled:
  // removed, put back, or kept and noted).
  void BeginGroup(std::size_t first);
  // Adds the record `index` (in order) of the file `relative` (its path below
  // the start folder, without a trailing '/') to the group; `folder` for a
  // folder row, whose folder moves as a whole. A trash pass's journal also
  // keeps its `bytes` and a folder row's `files`, for the record a recovery
  // makes, and on Windows its `stamp` as listed (a recovery there cannot
  // read the item in the bin).
  void Add(std::size_t index, std::string_view relative, FileIdentity identity, bool folder = false,
           std::uint64_t bytes = 0, std::uint64_t files = 0, ListedStamp stamp = {});
  // Writes the group and flushes it to the disk: 0 or an errno value. No file
  // of the group may move before this succeeds.
  int Commit();

  // Notes that the file of record `index` is about to move into the trash
  // `trashPath` (the trash directory, holding files/ and info/) as
  // `trashName`, before its info file is made. Written, not flushed: a kill
  // loses nothing written, and a recovery that lacks the note leaves the
  // item where the trash has it. A later note for the same record (the name
  // was taken) replaces it. 0 or an errno value: then nothing may move.
  int NotePlacement(std::size_t index, std::string_view trashPath, std::string_view trashName);

  // Keeps the journal after the pass: an item could not be put back, and the
  // next recovery tries again. A trash pass's journal then notes that the
  // pass records itself, so that no recovery records it again.
  void Keep() { keep_ = true; }

  const std::string& path() const { return path_; }

 private:
  RemovalJournal(std::string folder, std::string header, std::uint64_t pass, Mode mode, std::function<void()> opened);

  std::string folder_;
  std::string header_;  // the first line of every group's file
  std::uint64_t pass_;
  Mode mode_;
  std::function<void()> opened_;
  std::string path_;     // folder_/removal-<pass>.journal
  FileHandle file_;      // the current group's file, locked
  std::string pending_;  // the group being made
  bool keep_ = false;
};

}  // namespace quillfen
