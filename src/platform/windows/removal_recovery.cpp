#include "platform/removal_recovery.h"

#include <windows.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/file_handle.h"
#include "platform/journal_format.h"
#include "platform/journal_reading.h"
#include "platform/locked_file.h"
#include "platform/trash_directory.h"
#include "platform/user_trash.h"
#include "platform/windows/held_folders.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"

// On Windows only a trash pass keeps a journal (windows/removal_journal.cpp),
// and its one step per item is the shell's: a kill leaves nothing midway to
// finish, only a pass whose record was never written. The shell does not
// say where the items of a killed pass went, so each item the journal names
// that is no longer at its listed place, as that very item, is taken as
// moved to the bin, and recorded with the placement an undo looks an item up
// by where the system cannot say where it lies: the bin as a whole
// (kShellRecycleBin) and the item's name, its identity, stamp and folder,
// which the undo checks before it moves anything back. An item still at its
// place never moved and is left out.
namespace quillfen {
namespace {

// The creation time the journal noted (a birth stamp) as the stamp an undo
// compares with the item in the bin, which keeps that time; `size` is what
// the search saw. Nothing when the journal noted none: such an item is
// recorded, but never put back by an undo.
std::optional<FileStamp> StampOf(ListedStamp listed, std::uint64_t size) {
  if (!listed.birth()) return std::nullopt;
  const std::int64_t nanoseconds = (listed.encoded - 1) / 2;
  std::int64_t seconds = nanoseconds / 1'000'000'000;
  std::int64_t rest = nanoseconds % 1'000'000'000;
  if (rest < 0) {
    rest += 1'000'000'000;
    --seconds;
  }
  return FileStamp{.time = FileStamp::Time::kBirth,
                   .seconds = seconds,
                   .nanoseconds = static_cast<std::uint32_t>(rest),
                   .size = size};
}

// What became of one record's item.
enum class Fate : std::uint8_t { kInPlace, kMoved, kUnknown };

// One journal's pass, its start folder reached as the search reached it.
class PassRecovery {
 public:
  PassRecovery(const LeftJournal& journal, std::uint64_t pass) : journal_(journal) {
    trashed_.pass = pass;
    trashed_.startFolder = journal.startPath.ends_with('/') ? journal.startPath : journal.startPath + "/";
    trashed_.startIdentity = journal.start;
  }

  // False when the start folder is not the folder searched, or an item's
  // place cannot be looked at now: the journal then waits, unrecorded.
  bool Run() {
    const std::shared_ptr<TrashDirectory> bin = OpenTrashDirectory(std::string(kShellRecycleBin));
    for (const auto& [index, record] : journal_.records) {
      const std::size_t slash = record.relative.rfind('/');
      const std::string_view folderPart =
          slash == std::string::npos ? std::string_view() : std::string_view(record.relative).substr(0, slash);
      const std::string name = record.relative.substr(slash == std::string::npos ? 0 : slash + 1);
      FileIdentity left;
      const Fate fate = Look(record, folderPart, name, left);
      if (fate == Fate::kUnknown) return false;
      if (fate == Fate::kInPlace) continue;
      auto placement = std::make_shared<TrashPlacement>(bin, name, record.identity, left, record.folder);
      placement->stamp = StampOf(record.stamp, record.folder ? 0 : record.bytes);
      std::string listed = trashed_.startFolder + record.relative;
      if (record.folder) listed += '/';
      trashed_.items.push_back({.listedPath = std::move(listed),
                                .facts = {.bytes = record.bytes, .identity = record.identity, .stamp = record.stamp},
                                .files = record.files,
                                .placement = std::move(placement)});
    }
    return true;
  }

  const RecoveredTrashPass& trashed() const { return trashed_; }

 private:
  // Whether the item of `record` is still in `folderPart` under `name`; the
  // identity of that folder as it is now in `left` (none when it is gone).
  Fate Look(const JournalRecord& record, std::string_view folderPart, const std::string& name, FileIdentity& left) {
    const HeldFolders::Opened opened = folders_.Open(trashed_.startFolder, journal_.start, folderPart);
    switch (opened.outcome) {
      case HeldFolders::Outcome::kHeld:
        break;
      case HeldFolders::Outcome::kChanged:
      case HeldFolders::Outcome::kMissing:
        return Fate::kMoved;  // its folder is not in its place: neither is the item
      case HeldFolders::Outcome::kOutside:
        return Fate::kInPlace;  // no place below the start: the pass never moved it
      case HeldFolders::Outcome::kStartChanged:
      case HeldFolders::Outcome::kSystem:
        return Fate::kUnknown;
    }
    left = IdentityOf(folders_.last()).value_or(FileIdentity{});
    OpenedEntry entry;
    const int error = OpenEntry(folders_.last(), name, entry);
    folders_.Release();
    if (error == ENOENT) return Fate::kMoved;
    if (error != 0) return Fate::kUnknown;
    return entry.facts.identity == record.identity ? Fate::kInPlace : Fate::kMoved;
  }

  const LeftJournal& journal_;
  HeldFolders folders_;
  RecoveredTrashPass trashed_;
};

// The names of the journals in `folder`.
std::vector<std::string> JournalNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(SystemPath(folder + "/" + std::string(kJournalPrefix) + "*").c_str(),
                                         FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = Utf8FromWide(found.cFileName);
    if (JournalPassOf(name, kJournalSuffix)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

}  // namespace

RecoveryReport RecoverRemovals(const std::string& folder, const KeepRecoveredPass& keep) {
  RecoveryReport report;
  const FileHandle dir = FileHandle::Open(folder.c_str());
  if (!dir.ok()) return report;  // no folder: no pass ever wrote a journal here
  for (const std::string& name : JournalNames(folder)) {
    const std::string path = folder + "/" + name;
    bool finished = true;
    bool recorded = false;
    {
      // Held while it is read and looked into: no pass of the same name can
      // take it meanwhile, and a running pass's cannot be had at all.
      const FileHandle file = LockIdleFile(dir.native(), name.c_str());
      if (!file.ok()) continue;
      const std::optional<std::string> text = ReadWholeFile(file.native(), kMostJournalBytes);
      const std::optional<LeftJournal> journal = text ? ParseJournal(*text) : std::nullopt;
      ++report.passes;
      // A permanent pass keeps no journal here: one found has nothing to
      // finish, and goes, as does one whose pass recorded itself.
      if (journal && journal->trash && !journal->recorded) {
        PassRecovery recovery(*journal, *JournalPassOf(name, kJournalSuffix));
        if (!recovery.Run()) {
          report.unreachable.push_back(journal->startPath);
          finished = false;
        } else if (const RecoveredTrashPass& trashed = recovery.trashed(); keep && !trashed.items.empty()) {
          recorded = finished = keep(trashed);  // else the record is tried again by the next recovery
        }
      }
    }
    if (finished && !DeleteFileW(SystemPath(path).c_str()) && recorded) {
      // A journal whose record is kept must never record its pass again,
      // over a newer pass's: it notes so where it cannot go.
      const FileHandle append = FileHandle::Adopt(CreateFileW(SystemPath(path).c_str(), FILE_APPEND_DATA,
                                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (append.ok()) WriteAll(append.native(), "M\n");
    }
  }
  return report;
}

}  // namespace quillfen
