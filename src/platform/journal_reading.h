#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_identity.h"

namespace quillfen {

// A trash pass's journal holds a record of every file it moved (about a
// hundred bytes each): a file far beyond what 10^7 files take is not a
// journal of ours.
inline constexpr std::uint64_t kMostJournalBytes = std::uint64_t{4} << 30;

// One record of a removal journal as read back (journal_format.h).
struct JournalRecord {
  FileIdentity identity;
  std::uint64_t bytes = 0;  // noted by a trash pass alone
  std::uint64_t files = 0;  // inside a folder row, likewise
  bool folder = false;      // a folder row's folder, moved as a whole
  ListedStamp stamp;        // the item's stamp as listed, where the journal notes it
  std::string relative;
  std::string trashPath;  // empty unless the trash took a name for it
  std::string trashName;
};

// What a journal left by a pass holds.
struct LeftJournal {
  bool trash = false;
  FileIdentity start;
  std::string startPath;  // as written: the platform's caller checks its form
  std::size_t settled = 0;
  bool recorded = false;  // the pass's record is kept elsewhere ("M")
  std::map<std::size_t, JournalRecord> records;
};

// Reads what `text` holds; a line without its end (cut by a kill) and
// anything after it is not read. Nothing when the header is not ours or
// names no start folder.
std::optional<LeftJournal> ParseJournal(std::string_view text);

// The pass number in a journal's name, "removal-<16 hex digits><suffix>".
std::optional<std::uint64_t> JournalPassOf(std::string_view name, std::string_view suffix);

}  // namespace quillfen
