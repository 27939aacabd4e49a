#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillfen {

// The shape of a removal journal's file, which RemovalJournal writes and
// RecoverRemovals reads. Lines of fields parted by single spaces:
//   quillfen-removal-journal-1 delete|trash <start device> <start inode> <start path>
//   S <first record not yet settled>
//   R <index> <device> <inode> <path below the start folder>
//   P <index> <trash directory> <name in its files/>
// Paths are raw bytes with blanks, line ends, '%' and control bytes as %XX.
// A line cut short by a kill (no line end) is not read: nothing was done
// on its account.

inline constexpr std::string_view kJournalPrefix = "removal-";
inline constexpr std::string_view kJournalSuffix = ".journal";
inline constexpr std::string_view kJournalNewSuffix = ".journal.new";
inline constexpr std::string_view kJournalMagic = "quillfen-removal-journal-1";

// A pass's number as it appears in names: 16 hex digits.
std::string PassText(std::uint64_t pass);

// The name a file of record `index` of pass `pass` takes while moved aside.
std::string JournalAsideName(std::uint64_t pass, std::size_t index);

void AppendJournalEscaped(std::string& out, std::string_view bytes);
// The bytes of an escaped field; nothing when an escape is malformed.
std::optional<std::string> JournalUnescaped(std::string_view field);

}  // namespace quillfen
