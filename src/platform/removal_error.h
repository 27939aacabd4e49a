#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillfen {

// What was being done to a listed file when it failed.
enum class RemovalAction : std::uint8_t {
  kDelete,   // deleted for good
  kTrash,    // moved into the trash
  kRestore,  // put back from the trash
};

// Why removing a listed file, or putting one back, failed. Platform code
// names the cause; the words for it are written above platform.
enum class RemovalCause : std::uint8_t {
  kNone,                // it did not fail
  kSystem,              // a call failed: `code` is its errno value
  kNotListedFile,       // the entry is no longer the file the search listed: it was left alone
  kStartFolderChanged,  // the searched folder is no longer the folder searched
  kNotInStartFolder,    // the path does not lie below the searched folder
  kNotInJournal,        // the file is not the next one the pass's journal names
  kJournalFailed,       // the pass's journal (`journal`) could not be made or written (`code`): the file is kept
  // What moved aside or into the trash was not the listed file, and its name
  // was taken again before it could go back: it stays at `keptAs`.
  kKeptAs,
  kNoTrash,              // the file's file system has no trash we can use: the file is kept
  kTrashNotPrivate,      // the trash of a top directory is not ours alone: the file is kept
  kHomeTrashNotPrivate,  // the home trash is not ours alone and cannot be made so: the file is kept
  kIsMountPoint,         // a row that is itself a mount point (another file system's, or a folder or file bound there)
  kHoldsMount,           // a folder row holding another file system's mount point
  kHoldsTrash,           // a folder row holding the trash it would go into
  kStopped,              // a folder row deleted for good was stopped midway: it went back with what is left
  kPlaceTaken,           // a file to put back: its place is taken
  kOriginalFolderChanged,  // a file to put back: the folder it came from is gone or changed, or a link is on the way
  kNoLongerInTrash,        // a file to put back: it is no longer in the trash (restored or emptied elsewhere)
  // A mount made while the pass ran, met on the way to a file or inside a
  // folder row: it was not entered, and `path` is its mount point.
  kMountMet,
};

// One failure, as platform returns it: the cause, the errno value where the
// system gave one, and the paths involved.
struct RemovalError {
  RemovalCause cause = RemovalCause::kNone;
  RemovalAction action = RemovalAction::kDelete;
  int code = 0;         // the errno value, for kSystem and kJournalFailed
  std::string path;     // the listed path (raw bytes), or the entry inside a folder row that failed
  std::string journal;  // kJournalFailed: the journal's folder or file
  // Where the entry stays since its own name was taken while it was away:
  // for kKeptAs, and for a folder row deleted for good whatever the cause.
  std::string keptAs;

  bool failed() const { return cause != RemovalCause::kNone; }
  // A folder row stopped midway that is back under its own name: the pass
  // was stopped, nothing failed.
  bool stopped() const { return cause == RemovalCause::kStopped && keptAs.empty(); }
  bool operator==(const RemovalError&) const = default;
};

// The failure an errno value of the removal's own steps stands for. Inside
// platform ESTALE means the entry is not the listed one (kNotListedFile);
// for kRestore, EEXIST means its place is taken, ESTALE that the folder it
// came from changed, ENOENT that it is no longer in the trash. Any other
// value is the system's (kSystem).
RemovalError ErrorOf(RemovalAction action, std::string_view path, int code);

// A failure of a cause no errno value names.
RemovalError ErrorOf(RemovalAction action, std::string_view path, RemovalCause cause);

}  // namespace quillfen
