#include "platform/removal_recovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "platform/dir_reader.h"
#include "platform/file_handle.h"
#include "platform/file_identity.h"
#include "platform/folder_chain.h"
#include "platform/journal_format.h"
#include "platform/listed_file_check.h"
#include "platform/rename_no_replace.h"

namespace quillfen {
namespace {

// A group holds kGroupSize records of paths up to PATH_MAX: a file far
// beyond that is not a journal of ours.
constexpr std::size_t kMostJournalBytes = 16u << 20;

struct Record {
  FileIdentity identity;
  bool folder = false;  // a folder row's folder, moved as a whole
  std::string relative;
  std::string trashPath;  // empty unless the trash took a name for it
  std::string trashName;
};

struct Journal {
  bool trash = false;
  FileIdentity start;
  std::string startPath;
  std::size_t settled = 0;
  std::map<std::size_t, Record> records;
};

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  return ReadJournalNumber(text, value);
}

// Reads what `text` holds; a line without its end (cut by a kill) and
// anything after it is not read. Nothing when the header is not ours.
std::optional<Journal> Parse(std::string_view text) {
  Journal journal;
  bool header = false;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string_view::npos; begin = end + 1) {
    const std::vector<std::string_view> fields = JournalFields(text.substr(begin, end - begin));
    if (!header) {
      if (fields.size() != 5 || fields[0] != kJournalMagic || (fields[1] != "delete" && fields[1] != "trash") ||
          !ReadNumber(fields[2], journal.start.device) || !ReadNumber(fields[3], journal.start.inode)) {
        return std::nullopt;
      }
      std::optional<std::string> start = JournalUnescaped(fields[4]);
      if (!start || start->empty() || (*start)[0] != '/') return std::nullopt;
      journal.trash = fields[1] == "trash";
      journal.startPath = std::move(*start);
      header = true;
    } else if (fields[0] == "S" && fields.size() == 2) {
      ReadNumber(fields[1], journal.settled);
    } else if ((fields[0] == "R" || fields[0] == "D") && fields.size() == 5) {
      std::size_t index = 0;
      Record record;
      record.folder = fields[0] == "D";
      std::optional<std::string> relative = JournalUnescaped(fields[4]);
      if (ReadNumber(fields[1], index) && ReadNumber(fields[2], record.identity.device) &&
          ReadNumber(fields[3], record.identity.inode) && relative && !relative->empty()) {
        record.relative = std::move(*relative);
        journal.records.insert_or_assign(index, std::move(record));
      }
    } else if (fields[0] == "P" && fields.size() == 4) {
      std::size_t index = 0;
      std::optional<std::string> path = JournalUnescaped(fields[2]);
      std::optional<std::string> name = JournalUnescaped(fields[3]);
      const auto record = ReadNumber(fields[1], index) ? journal.records.find(index) : journal.records.end();
      if (record != journal.records.end() && path && name) {
        record->second.trashPath = std::move(*path);
        record->second.trashName = std::move(*name);
      }
    }
  }
  if (!header) return std::nullopt;
  return journal;
}

std::optional<std::string> ReadAll(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMostJournalBytes) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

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

// One pass's journal, reached through handles that follow no link from "/"
// to its start folder and on to each file's folder.
class PassRecovery {
 public:
  PassRecovery(const Journal& journal, std::uint64_t pass, RecoveryReport& report)
      : journal_(journal), pass_(pass), report_(report) {}

  // False when the start folder cannot be reached as the folder searched.
  bool Run() {
    FolderChain root(FileHandle::Adopt(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)));
    const FolderChain::Opened start = root.Open(Trimmed(journal_.startPath));
    if (start.fd < 0 || IdentityOf(start.fd) != journal_.start) return false;
    folders_.emplace(Duplicate(start.fd));
    for (auto it = journal_.records.lower_bound(journal_.settled); it != journal_.records.end(); ++it) {
      const Record& record = it->second;
      const std::size_t slash = record.relative.rfind('/');
      const std::string_view folderPart =
          slash == std::string::npos ? std::string_view() : std::string_view(record.relative).substr(0, slash);
      const std::string name = record.relative.substr(slash == std::string::npos ? 0 : slash + 1);
      const FolderChain::Opened folder = folders_->Open(folderPart);
      if (journal_.trash) {
        BackFromTrash(record, folder.fd, name);
      } else if (folder.fd >= 0) {
        FinishAside(it->first, record, folder.fd, folderPart, name);
      }
    }
    return true;
  }

 private:
  std::string Listed(std::string_view relative) const { return Joined(journal_.startPath, relative); }

  // A file moved aside for deletion: deleted if it is the listed file, else
  // put back. A folder row moved aside (a file's aside is never a folder) is
  // put back with whatever its pass left inside: deleting it would finish a
  // removal whose stop the user may have asked for.
  void FinishAside(std::size_t index, const Record& record, int folder, std::string_view folderPart,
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

  // A file (or a folder row's folder) the trash took a name for: an item
  // that is not the listed one goes back; an info file whose item never
  // arrived is removed.
  void BackFromTrash(const Record& record, int folder, const std::string& name) {
    if (record.trashName.empty()) return;
    const FileHandle trash = FileHandle::Adopt(::open(record.trashPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!trash.ok()) return;
    const FileHandle files = FileHandle::OpenChild(trash.fd(), "files");
    const FileHandle info = FileHandle::OpenChild(trash.fd(), "info");
    if (!files.ok() || !info.ok()) return;
    const std::string infoName = record.trashName + ".trashinfo";
    StampedFile moved;
    if (const int error = ReadStampedFile(files.fd(), record.trashName.c_str(), moved); error != 0) {
      if (error == ENOENT) ::unlinkat(info.fd(), infoName.c_str(), 0);
      return;
    }
    // In the trash, as the pass was asked (the journal names no stamp).
    if (IsMovedListedItem(moved, record.identity, ListedStamp{}, record.folder)) return;
    if (folder >= 0 && RenameNoReplace(files.fd(), record.trashName.c_str(), folder, name.c_str()) == 0) {
      ::unlinkat(info.fd(), infoName.c_str(), 0);
      return;
    }
    report_.kept.push_back({.listedPath = Listed(record.relative),
                            .wherePath = Joined(Joined(record.trashPath, "files"), record.trashName),
                            .inTrash = true});
  }

  const Journal& journal_;
  std::uint64_t pass_;
  RecoveryReport& report_;
  std::optional<FolderChain> folders_;
};

// The pass number in a journal's name, "removal-<16 hex digits>.journal".
std::optional<std::uint64_t> PassOf(std::string_view name, std::string_view suffix) {
  if (!name.starts_with(kJournalPrefix) || !name.ends_with(suffix)) return std::nullopt;
  const std::string_view digits =
      name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - suffix.size());
  std::uint64_t pass = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pass, 16);
  if (digits.size() != 16 || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return pass;
}

// Opens and locks the journal `name` of `dir`, unless a running pass holds it
// (or it was replaced meanwhile, which a running pass does).
FileHandle LockIdle(int dir, const char* name) {
  FileHandle file = FileHandle::Adopt(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.ok() || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return {};
  struct stat held;
  struct stat named;
  if (::fstat(file.fd(), &held) != 0 || ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
    return {};
  }
  return file;
}

}  // namespace

RecoveryReport RecoverRemovals(const std::string& folder) {
  RecoveryReport report;
  const FileHandle dir = FileHandle::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return report;  // no folder: no pass ever wrote a journal here
  DirListing listing;
  listing.Read(dir.fd());
  for (const DirEntry entry : listing) {
    const std::string_view name = entry.name;
    if (PassOf(name, kJournalNewSuffix)) {
      // A group that never took the journal's name: none of its files moved.
      if (LockIdle(dir.fd(), name.data()).ok()) ::unlinkat(dir.fd(), name.data(), 0);
      continue;
    }
    const std::optional<std::uint64_t> pass = PassOf(name, kJournalSuffix);
    if (!pass) continue;
    const FileHandle file = LockIdle(dir.fd(), name.data());
    if (!file.ok()) continue;
    const std::optional<std::string> text = ReadAll(file.fd());
    const std::optional<Journal> journal = text ? Parse(*text) : std::nullopt;
    ++report.passes;
    const std::size_t keptBefore = report.kept.size();
    if (journal) {
      PassRecovery recovery(*journal, *pass, report);
      if (!recovery.Run()) report.unreachable.push_back(journal->startPath);
    }
    if (report.kept.size() == keptBefore) ::unlinkat(dir.fd(), name.data(), 0);
  }
  return report;
}

}  // namespace quillfen
