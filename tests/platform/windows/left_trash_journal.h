#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/journal_line.h"
#include "platform/stamped_file.h"
#include "platform/windows/wide_text.h"

namespace quillfen::testing {

// One item a trash pass's journal names, as its search saw it.
struct JournalItem {
  std::string relative;  // below the start folder; a folder row's ends in '/'
  StampedFile seen;
};

// Writes into `stateFolder` (made when missing) the journal a trash pass
// killed after its commit leaves: the start folder `startPath` (no trailing
// '/') searched as `start`, and each item with its size and stamp;
// `recorded`: the pass recorded itself. Replaces the journal an earlier
// call left. False when it cannot be written.
inline bool LeaveTrashJournal(const std::string& stateFolder, const std::string& startPath, FileIdentity start,
                              const std::vector<JournalItem>& items, bool recorded = false) {
  std::string text;
  JournalLine(text).Word(kJournalMagic).Word("trash").Number(start.device).Number(start.inode).Escaped(startPath).End();
  JournalLine(text).Word("S").Number(0).End();
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string relative = items[i].relative;
    const bool folder = relative.ends_with('/');
    if (folder) relative.pop_back();
    const StampedFile& seen = items[i].seen;
    JournalLine(text)
        .Word(folder ? "D" : "R")
        .Number(i)
        .Number(seen.identity.device)
        .Number(seen.identity.inode)
        .Escaped(relative)
        .End();
    JournalLine(text).Word("B").Number(i).Number(seen.stamp.size).End();
    JournalLine(text).Word("T").Number(i).Number(ListedStamp::Of(seen.stamp).encoded).End();
  }
  if (recorded) text += "M\n";
  if (!CreateDirectoryW(SystemPath(stateFolder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const HANDLE file = CreateFileW(SystemPath(stateFolder + "/removal-00000000000000ab.journal").c_str(),
                                  GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  CloseHandle(file);
  return wrote;
}

}  // namespace quillfen::testing
