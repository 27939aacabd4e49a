#include "platform/removal_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/journal_format.h"
#include "platform/journal_reading.h"
#include "platform/listed_file_check.h"
#include "platform/locked_file.h"
#include "platform/rename_no_replace.h"
#include "platform/stamped_file.h"
#include "platform/trash_directory.h"
#include "platform/trash_info_format.h"
#include "platform/user_trash.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

// The start of every info file the trash writes, up to its path.
constexpr std::string_view kInfoHead = "[Trash Info]\nPath=";
// An info file of ours is far smaller than this.
constexpr std::size_t kMostInfoBytes = 64u << 10;

// The line a recovery adds to a journal it keeps once it has kept the
// record of the pass's trashed files, so that a later recovery does not
// make that record again over a newer pass's.
constexpr std::string_view kRecordedLine = "M\n";

std::optional<std::string> ReadAll(int fd) { return ReadWholeFile(fd, kMostJournalBytes); }

FileHandle Duplicate(int fd) { return FileHandle::Adopt(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

std::string_view Trimmed(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string Joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Whether the info file `infoName` of `info` (whose item never arrived) is
// one a pass made for the entry `name`: empty or cut short by a kill, or
// naming a path that ends in that name. Another program's info file that
// took the name first is left alone.
bool MadeFor(int info, const std::string& infoName, std::string_view name) {
  const FileHandle file = FileHandle::Adopt(::openat(info, infoName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok()) return false;
  const std::optional<std::string> text = ReadWholeFile(file.fd(), kMostInfoBytes);
  if (!text) return false;
  const std::string_view all = *text;
  if (all.size() <= kInfoHead.size()) return kInfoHead.starts_with(all);
  if (!all.starts_with(kInfoHead)) return false;
  const std::string_view rest = all.substr(kInfoHead.size());
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return true;  // cut inside its path
  const std::string_view path = rest.substr(0, end);
  const std::string escaped = EscapedPath(name);
  return path == escaped || (path.ends_with(escaped) && path[path.size() - escaped.size() - 1] == '/');
}

// One pass's journal, reached through handles that follow no link from "/"
// to its start folder and on to each file's folder.
class PassRecovery {
 public:
  PassRecovery(const LeftJournal& journal, std::uint64_t pass, RecoveryReport& report)
      : journal_(journal), pass_(pass), report_(report) {}

  // False when the start folder, or a folder of a file the pass may have
  // moved aside, cannot be reached as the folder searched: the journal then
  // waits for it.
  bool Run() {
    FolderChain root(FileHandle::Adopt(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)));
    const FolderChain::Opened start = root.Open(Trimmed(journal_.startPath));
    if (start.fd < 0 || IdentityOf(start.fd) != journal_.start) return false;
    folders_.emplace(Duplicate(start.fd));
    trashed_.pass = pass_;
    trashed_.startFolder = Joined(journal_.startPath, "");
    trashed_.startIdentity = journal_.start;
    // Every record of a trash pass may have an item in the trash; a pass
    // for good settled those before its last group.
    auto it = journal_.trash ? journal_.records.begin() : journal_.records.lower_bound(journal_.settled);
    for (; it != journal_.records.end(); ++it) {
      const JournalRecord& record = it->second;
      const std::size_t slash = record.relative.rfind('/');
      const std::string_view folderPart =
          slash == std::string::npos ? std::string_view() : std::string_view(record.relative).substr(0, slash);
      const std::string name = record.relative.substr(slash == std::string::npos ? 0 : slash + 1);
      const FolderChain::Opened folder = folders_->Open(folderPart);
      if (journal_.trash) {
        BackFromTrash(record, folder.fd, name);
      } else if (folder.fd >= 0) {
        FinishAside(it->first, record, folder.fd, folderPart, name);
      } else {
        waiting_ = true;  // its aside, if any, is found once the folder is back
      }
    }
    return !waiting_;
  }

  // What the pass left in the trash, as its record.
  const RecoveredTrashPass& trashed() const { return trashed_; }

 private:
  std::string Listed(std::string_view relative) const { return Joined(journal_.startPath, relative); }

  // A file moved aside for deletion: deleted if it is the listed file, else
  // put back. A folder row moved aside (a file's aside is never a folder) is
  // put back with whatever its pass left inside: deleting it would finish a
  // removal whose stop the user may have asked for.
  void FinishAside(std::size_t index, const JournalRecord& record, int folder, std::string_view folderPart,
                   const std::string& name) {
    const std::string aside = JournalAsideName(pass_, index);
    // The journal names no stamp: at a name of our own, what the pass moved
    // there is told by its identity (IsMovedListedItem without a stamp).
    StampedFile moved;
    if (ReadStampedFile(folder, aside.c_str(), moved) != 0) return;  // never moved, or done
    if (IsMovedListedItem(moved, record.identity, ListedStamp{}, false) && ::unlinkat(folder, aside.c_str(), 0) == 0) {
      return;
    }
    if (RenameNoReplace(folder, aside.c_str(), folder, name.c_str()) == 0) return;
    report_.kept.push_back(
        {.listedPath = Listed(record.relative), .wherePath = Joined(Listed(folderPart), aside), .inTrash = false});
  }

  // The trash directory at `path`, opened once for all its records.
  const std::shared_ptr<TrashDirectory>& Trash(const std::string& path) {
    auto known = trashes_.find(path);
    if (known == trashes_.end()) known = trashes_.emplace(path, OpenTrashDirectory(path)).first;
    return known->second;
  }

  // A file (or a folder row's folder) the trash took a name for: the listed
  // item there is recorded; one that is not the listed one goes back; an
  // info file made for an item that never arrived is removed.
  void BackFromTrash(const JournalRecord& record, int folder, const std::string& name) {
    if (record.trashName.empty()) return;
    const std::shared_ptr<TrashDirectory>& trash = Trash(record.trashPath);
    if (trash == nullptr) return;
    const std::string infoName = record.trashName + ".trashinfo";
    StampedFile moved;
    if (const int error = ReadStampedFile(trash->files(), record.trashName.c_str(), moved); error != 0) {
      if (error == ENOENT && MadeFor(trash->info(), infoName, name)) ::unlinkat(trash->info(), infoName.c_str(), 0);
      return;
    }
    // In the trash, as the pass was asked (the journal names no stamp).
    if (IsMovedListedItem(moved, record.identity, ListedStamp{}, record.folder)) {
      Note(record, folder, trash);
      return;
    }
    if (folder >= 0 && RenameNoReplace(trash->files(), record.trashName.c_str(), folder, name.c_str()) == 0) {
      ::unlinkat(trash->info(), infoName.c_str(), 0);
      return;
    }
    report_.kept.push_back({.listedPath = Listed(record.relative),
                            .wherePath = Joined(Joined(record.trashPath, "files"), record.trashName),
                            .inTrash = true});
  }

  // Records the listed item that reached the trash, with the stamp it shows
  // now (only we write to our trash) and the folder it left as it is now.
  void Note(const JournalRecord& record, int folder, const std::shared_ptr<TrashDirectory>& trash) {
    const std::optional<FileIdentity> left = folder >= 0 ? IdentityOf(folder) : std::nullopt;
    auto placement = std::make_shared<TrashPlacement>(trash, record.trashName, record.identity,
                                                      left.value_or(FileIdentity{}), record.folder);
    StampedFile item;
    if (ReadStampedFile(trash->files(), record.trashName.c_str(), item) == 0 && item.identity == record.identity &&
        item.folder == record.folder) {
      placement->stamp = item.stamp;
    }
    std::string listed = Listed(record.relative);
    if (record.folder) listed += '/';
    trashed_.items.push_back({.listedPath = std::move(listed),
                              .facts = {.bytes = record.bytes, .identity = record.identity},
                              .files = record.files,
                              .placement = std::move(placement)});
  }

  const LeftJournal& journal_;
  std::uint64_t pass_;
  RecoveryReport& report_;
  std::optional<FolderChain> folders_;
  std::map<std::string, std::shared_ptr<TrashDirectory>, std::less<>> trashes_;
  RecoveredTrashPass trashed_;
  bool waiting_ = false;
};

}  // namespace

RecoveryReport RecoverRemovals(const std::string& folder, const KeepRecoveredPass& keep) {
  RecoveryReport report;
  const FileHandle dir = FileHandle::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return report;  // no folder: no pass ever wrote a journal here
  DirListing listing;
  listing.Read(dir.fd());
  for (const DirEntry entry : listing) {
    const std::string_view name = entry.name;
    if (JournalPassOf(name, kJournalNewSuffix)) {
      // A group that never took the journal's name: none of its files moved.
      if (LockIdleFile(dir.fd(), name.data()).ok()) ::unlinkat(dir.fd(), name.data(), 0);
      continue;
    }
    const std::optional<std::uint64_t> pass = JournalPassOf(name, kJournalSuffix);
    if (!pass) continue;
    const FileHandle file = LockIdleFile(dir.fd(), name.data());
    if (!file.ok()) continue;
    const std::optional<std::string> text = ReadAll(file.fd());
    // A start folder that is not absolute is no journal of ours.
    std::optional<LeftJournal> journal = text ? ParseJournal(*text) : std::nullopt;
    if (journal && journal->startPath[0] != '/') journal.reset();
    ++report.passes;
    const std::size_t keptBefore = report.kept.size();
    bool finished = true;
    if (journal) {
      PassRecovery recovery(*journal, *pass, report);
      if (!recovery.Run()) {
        report.unreachable.push_back(journal->startPath);
        finished = false;
      }
      const RecoveredTrashPass& trashed = recovery.trashed();
      if (keep && !journal->recorded && !trashed.items.empty()) {
        if (!keep(trashed)) {
          finished = false;  // the record is tried again by the next recovery
        } else if (!finished || report.kept.size() != keptBefore) {
          const FileHandle append =
              FileHandle::Adopt(::openat(dir.fd(), name.data(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
          if (append.ok()) WriteAll(append.fd(), kRecordedLine);
        }
      }
    }
    if (finished && report.kept.size() == keptBefore) ::unlinkat(dir.fd(), name.data(), 0);
  }
  return report;
}

}  // namespace quillfen
