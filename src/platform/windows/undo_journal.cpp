/*
 * Keeps a record on disk of an undo while it runs, so that one cut short can be finished later.
 * Open makes a locked file with a header, Note appends an item to it, and the destructor deletes
 * it. A file whose destructor never ran stays behind, and FinishLeftUndos passes what it holds to
 * a callback.
 */
#include "platform/undo_journal.h"

#include <windows.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/locked_file.h"
#include "platform/private_folders.h"
#include "platform/undo_journal_text.h"
#include "platform/windows/delete_on_close.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"

namespace quillfen {
int UndoJournal::Open(const std::string& folder, std::uint64_t record, std::unique_ptr<UndoJournal>& journal) {
  if (folder.empty()) return ENOENT;
  // With errno at 0 a plain return of it would read as success while `journal` was not set, hence
  // ENOTDIR.
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  const std::string path = folder + "/" + UndoJournalName(record);
  FileHandle file;
  if (const int error = CreateLockedFile(path, file); error != 0) return error;
  if (!WriteAll(file.native(), UndoJournalHeader(record))) {
    // Kept before DeleteOnClose, whose own calls may change errno.
    const int error = errno;
    DeleteOnClose(file.native());
    return error;
  }
  journal.reset(new UndoJournal(path, std::move(file)));
  return 0;
}

// The journal's handle may delete it (CreateLockedFile), so it goes by its
// handle, whatever its name is now.
UndoJournal::~UndoJournal() { DeleteOnClose(file_.native()); }

int UndoJournal::Note(std::string_view trashPath, std::string_view trashName) {
  return WriteAll(file_.native(), UndoJournalItem(trashPath, trashName)) ? 0 : errno;
}

void FinishLeftUndos(const std::string& folder, const std::function<bool(const LeftUndo&)>& finish) {
  const FileHandle dir = FileHandle::Open(folder.c_str());
  if (!dir.ok()) return;
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(SystemPath(folder + "/undo-*.journal").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Utf8FromWide(found.cFileName);
    // The search pattern is only a first sieve. Names are gathered first, so the search is closed
    // before `finish` runs or a file goes.
    if (UndoJournalRecord(name)) names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::string& name : names) {
    bool remove = false;
    {
      const FileHandle file = LockIdleFile(dir.native(), name.c_str());
      if (!file.ok()) continue;  // a running undo holds it
      const std::optional<std::string> text = ReadWholeFile(file.native(), kUndoJournalMostBytes);
      const std::optional<LeftUndo> left = text ? ParseUndoJournal(*text) : std::nullopt;
      // Text that gives no LeftUndo goes without a call to `finish`; a false from `finish` keeps
      // the file for a later pass.
      remove = !left || finish(*left);
    }
    if (remove) DeleteFileW(SystemPath(folder + "/" + name).c_str());
  }
}

}  // namespace quillfen
