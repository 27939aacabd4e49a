/*
 * Keeps a locked file on disk for as long as an undo runs, and later works through the files that
 * killed undos left behind. Open creates, locks and heads the file, Note appends one line per
 * item, and the destructor unlinks it. FinishLeftUndos passes over files it cannot lock and hands
 * what it parses from the others to the caller.
 */
#include "platform/undo_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/dir_reader.h"
#include "platform/locked_file.h"
#include "platform/private_folders.h"
#include "platform/undo_journal_text.h"
#include "platform/write_all.h"

namespace quillfen {

int UndoJournal::Open(const std::string& folder, std::uint64_t record, std::unique_ptr<UndoJournal>& journal) {
  if (folder.empty() || folder[0] != '/') return ENOENT;
  // A failure that leaves errno at 0 still needs a nonzero result, as 0 means success.
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  const std::string path = folder + "/" + UndoJournalName(record);
  FileHandle file;
  if (const int error = CreateLockedFile(path, file); error != 0) return error;
  if (!WriteAll(file.fd(), UndoJournalHeader(record))) {
    // Saved first, since unlink may overwrite errno.
    const int error = errno;
    ::unlink(path.c_str());
    return error;
  }
  journal.reset(new UndoJournal(path, std::move(file)));
  return 0;
}

UndoJournal::~UndoJournal() { ::unlink(path_.c_str()); }

int UndoJournal::Note(std::string_view trashPath, std::string_view trashName) {
  return WriteAll(file_.fd(), UndoJournalItem(trashPath, trashName)) ? 0 : errno;
}

void FinishLeftUndos(const std::string& folder, const std::function<bool(const LeftUndo&)>& finish) {
  const FileHandle dir = FileHandle::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return;
  DirListing listing;
  listing.Read(dir.fd());
  for (const DirEntry entry : listing) {
    const std::string_view name = entry.name;
    if (!UndoJournalRecord(name)) continue;
    const FileHandle file = LockIdleFile(dir.fd(), name.data());
    if (!file.ok()) continue;
    const std::optional<std::string> text = ReadWholeFile(file.fd(), kUndoJournalMostBytes);
    const std::optional<LeftUndo> left = text ? ParseUndoJournal(*text) : std::nullopt;
    // Where reading or parsing gave nothing, the file goes without finish being called.
    if (!left || finish(*left)) ::unlinkat(dir.fd(), name.data(), 0);
  }
}

}  // namespace quillfen
