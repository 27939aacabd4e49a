#include "platform/removal_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/journal_format.h"
#include "platform/journal_line.h"
#include "platform/locked_file.h"
#include "platform/private_folders.h"
#include "platform/write_all.h"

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
  if (folder.empty() || folder[0] != '/') return ENOENT;
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  std::string header;
  JournalLine(header)
      .Word(kJournalMagic)
      .Word(mode == Mode::kDelete ? "delete" : "trash")
      .Number(start.device)
      .Number(start.inode)
      .Escaped(startPath)
      .End();
  static thread_local std::mt19937_64 random{std::random_device{}()};
  journal.reset(new RemovalJournal(folder, std::move(header), random(), mode, std::move(opened)));
  return 0;
}

RemovalJournal::~RemovalJournal() {
  if (!file_.ok()) return;
  if (!keep_) {
    ::unlink(path_.c_str());
  } else if (mode_ == Mode::kTrash) {
    // The pass ended and records itself: a recovery of what it kept must
    // not record it again, over a newer pass's record.
    WriteAll(file_.fd(), "M\n");
  }
}

std::string RemovalJournal::AsideName(std::size_t index) const { return JournalAsideName(pass_, index); }

void RemovalJournal::BeginGroup(std::size_t first) {
  // A trash pass's groups follow one another in one file, under one header.
  pending_ = mode_ == Mode::kTrash && file_.ok() ? std::string() : header_;
  JournalLine(pending_).Word("S").Number(first).End();
}

void RemovalJournal::Add(std::size_t index, std::string_view relative, FileIdentity identity, bool folder,
                         std::uint64_t bytes, std::uint64_t files, ListedStamp /*stamp*/) {
  JournalLine(pending_)
      .Word(folder ? "D" : "R")
      .Number(index)
      .Number(identity.device)
      .Number(identity.inode)
      .Escaped(relative)
      .End();
  if (mode_ == Mode::kTrash) {
    JournalLine line(pending_);
    line.Word("B").Number(index).Number(bytes);
    if (folder) line.Number(files);
    line.End();
  }
}

int RemovalJournal::Commit() {
  if (mode_ == Mode::kTrash && file_.ok()) {
    if (!WriteAll(file_.fd(), pending_) || ::fdatasync(file_.fd()) != 0) return errno;
    pending_.clear();
    return 0;
  }
  // The group goes to a new file, locked before it takes the journal's name,
  // so that a recovery never sees the journal unlocked while the pass runs.
  const std::string fresh =
      folder_ + "/" + std::string(kJournalPrefix) + PassText(pass_) + std::string(kJournalNewSuffix);
  FileHandle file;
  int error = CreateLockedFile(fresh, file, opened_);
  if (error == 0 &&
      (!WriteAll(file.fd(), pending_) || ::fdatasync(file.fd()) != 0 || ::rename(fresh.c_str(), path_.c_str()) != 0)) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(fresh.c_str());
    return error;
  }
  pending_.clear();
  file_ = std::move(file);  // the previous group's file, now unnamed, is closed and unlocked
  return 0;
}

int RemovalJournal::NotePlacement(std::size_t index, std::string_view trashPath, std::string_view trashName) {
  std::string line;
  JournalLine(line).Word("P").Number(index).Escaped(trashPath).Escaped(trashName).End();
  return WriteAll(file_.fd(), line) ? 0 : errno;
}

}  // namespace quillfen
