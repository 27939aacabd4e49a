#include "platform/removal_journal.h"

#include <windows.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/journal_format.h"
#include "platform/journal_line.h"
#include "platform/locked_file.h"
#include "platform/private_folders.h"
#include "platform/windows/delete_on_close.h"
#include "platform/windows/system_error.h"
#include "platform/write_all.h"

// On Windows only a trash pass keeps a journal: a delete by handle is one
// step and leaves nothing midway. Its groups follow one another in one file,
// made at the first group's commit: locked from the instant it has its name
// (CreateLockedFile: no other start can open it while the pass runs), each
// group written and flushed (FlushFileBuffers) before its first item goes to
// the shell, and the file deleted by its handle when the pass ends.
namespace quillfen {
RemovalJournal::RemovalJournal(std::string folder, std::string header, std::uint64_t pass, Mode mode,
                               std::function<void()> opened)
    : folder_(std::move(folder)),
      header_(std::move(header)),
      pass_(pass),
      mode_(mode),
      opened_(std::move(opened)),
      path_(folder_ + "/" + std::string(kJournalPrefix) + PassText(pass) + std::string(kJournalSuffix)) {}

int RemovalJournal::Open(const std::string& folder, Mode mode, std::string_view startPath, FileIdentity start,
                         std::unique_ptr<RemovalJournal>& journal, std::function<void()> opened) {
  if (mode != Mode::kTrash) return EINVAL;  // a permanent pass keeps none here
  if (folder.empty()) return ENOENT;
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  std::string header;
  JournalLine(header)
      .Word(kJournalMagic)
      .Word("trash")
      .Number(start.device)
      .Number(start.inode)
      .Escaped(startPath)  // as given: "C:" without its '/' would name the volume, not its root
      .End();
  static thread_local std::mt19937_64 random{std::random_device{}()};
  journal.reset(new RemovalJournal(folder, std::move(header), random(), mode, std::move(opened)));
  return 0;
}

RemovalJournal::~RemovalJournal() {
  if (!file_.ok()) return;
  if (!keep_) {
    DeleteOnClose(file_.native());
  } else {
    // The pass records itself: a recovery must not record it again, over
    // a newer pass's record.
    WriteAll(file_.native(), "M\n");
  }
}

std::string RemovalJournal::AsideName(std::size_t index) const { return JournalAsideName(pass_, index); }

void RemovalJournal::BeginGroup(std::size_t first) {
  pending_ = file_.ok() ? std::string() : header_;
  JournalLine(pending_).Word("S").Number(first).End();
}

void RemovalJournal::Add(std::size_t index, std::string_view relative, FileIdentity identity, bool folder,
                         std::uint64_t bytes, std::uint64_t files, ListedStamp stamp) {
  JournalLine(pending_)
      .Word(folder ? "D" : "R")
      .Number(index)
      .Number(identity.device)
      .Number(identity.inode)
      .Escaped(relative)
      .End();
  JournalLine line(pending_);
  line.Word("B").Number(index).Number(bytes);
  if (folder) line.Number(files);
  line.End();
  if (stamp.known()) JournalLine(pending_).Word("T").Number(index).Number(stamp.encoded).End();
}

int RemovalJournal::Commit() {
  if (!file_.ok()) {
    if (const int error = CreateLockedFile(path_, file_, opened_); error != 0) {
      file_ = FileHandle();
      return error;
    }
  }
  if (!WriteAll(file_.native(), pending_)) return errno != 0 ? errno : EIO;
  if (!FlushFileBuffers(file_.native())) return LastErrno();
  pending_.clear();
  return 0;
}

int RemovalJournal::NotePlacement(std::size_t index, std::string_view trashPath, std::string_view trashName) {
  std::string line;
  JournalLine(line).Word("P").Number(index).Escaped(trashPath).Escaped(trashName).End();
  return WriteAll(file_.native(), line) ? 0 : (errno != 0 ? errno : EIO);
}

}  // namespace quillfen
