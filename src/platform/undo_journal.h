#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_handle.h"

namespace quillfen {

// The journal of one undo, so that an undo that never ends (a kill, a crash)
// is finished at the next start: the record of the trash pass it undoes
// then loses the files it had put back, and their info files go. It lives in
// the user's state folder as "undo-<record's pass id>.journal", holds that
// id, and names each item in the trash before the undo moves it out
// (written, not flushed: a kill loses nothing written). Locked while the
// undo runs, from before it has its name; removed when the undo ends.
//   quillfen-undo-journal-1 <record's pass id, 16 hex digits>
//   U <trash directory> <name in its files/>
class UndoJournal {
 public:
  // Starts the journal in `folder` (made, private, when missing) for the
  // record of pass `record`. 0 or an errno value.
  static int Open(const std::string& folder, std::uint64_t record, std::unique_ptr<UndoJournal>& journal);

  ~UndoJournal();
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;

  // Names the item `trashName` of the trash directory `trashPath` before it
  // is moved out. 0 or an errno value.
  int Note(std::string_view trashPath, std::string_view trashName);

 private:
  UndoJournal(std::string path, FileHandle file) : path_(std::move(path)), file_(std::move(file)) {}

  std::string path_;
  FileHandle file_;
};

// What a killed undo had begun to put back: the record it undid and the
// items (trash directory, name in its files/) it named.
struct LeftUndo {
  std::uint64_t record = 0;
  std::set<std::pair<std::string, std::string>> noted;
};

// Hands each undo journal in `folder` that no running undo holds to
// `finish`, and removes it once `finish` returns true (else it is kept for
// the next start). A journal that is not one is removed.
void FinishLeftUndos(const std::string& folder, const std::function<bool(const LeftUndo&)>& finish);

}  // namespace quillfen
