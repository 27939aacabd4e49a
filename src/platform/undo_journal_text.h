#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/undo_journal.h"

namespace quillfen {

// The undo journal's text and file names (see UndoJournal), which make no
// system call: both systems' journals write and read them alike.

// "undo-<record's pass id>.journal".
std::string UndoJournalName(std::uint64_t record);
// The record's pass id a journal's file name holds; nothing for another name.
std::optional<std::uint64_t> UndoJournalRecord(std::string_view fileName);
// The first line, and the line naming one item.
std::string UndoJournalHeader(std::uint64_t record);
std::string UndoJournalItem(std::string_view trashPath, std::string_view trashName);
// What a journal holds; a line cut by a kill is not read. Nothing when it is
// not a journal.
std::optional<LeftUndo> ParseUndoJournal(std::string_view text);

// A line for each file of a pass of 10^7 files is far below this.
inline constexpr std::uint64_t kUndoJournalMostBytes = std::uint64_t{4} << 30;

}  // namespace quillfen
