#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/decimal.h"

namespace quillfen {

// The shape of a removal journal's file, which RemovalJournal writes and
// RecoverRemovals reads. Lines of fields parted by single spaces:
//   quillfen-removal-journal-1 delete|trash <start device> <start inode> <start path>
//   S <first record not yet settled>
//   R <index> <device> <inode> <path below the start folder>
//   D <index> <device> <inode> <path below the start folder>   (a folder row's folder)
//   B <index> <bytes> [<files inside a folder row>]            (a trash pass's)
//   T <index> <stamp>                                          (a trash pass's on Windows:
//             the item's ListedStamp as listed, for the record a recovery makes there)
//   P <index> <trash directory> <name in its files/>
//   M        (the pass's record is kept elsewhere: written by a trash pass that
//             ended with its journal kept, or by the recovery that made it)
// Paths are raw bytes with blanks, line ends, '%' and control bytes as %XX.
// A line cut short by a kill (no line end) is not read: nothing was done
// on its account. A reader that knows no "D" line leaves that folder alone.

inline constexpr std::string_view kJournalPrefix = "removal-";
inline constexpr std::string_view kJournalSuffix = ".journal";
inline constexpr std::string_view kJournalNewSuffix = ".journal.new";
inline constexpr std::string_view kJournalMagic = "quillfen-removal-journal-1";

// A pass's number as it appears in names: 16 hex digits.
std::string PassText(std::uint64_t pass);

// The name a file of record `index` of pass `pass` takes while moved aside.
std::string JournalAsideName(std::uint64_t pass, std::size_t index);

void AppendJournalEscaped(std::string& out, std::string_view bytes);

// Appends `value` in decimal.
template <typename Number>
void AppendJournalNumber(std::string& out, Number value) {
  AppendDecimal(out, value);
}

// A line's fields, parted by single spaces.
std::vector<std::string_view> JournalFields(std::string_view line);

// Reads a whole field as a decimal number.
template <typename Number>
bool ReadJournalNumber(std::string_view field, Number& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}
// The bytes of an escaped field; nothing when an escape is malformed.
std::optional<std::string> JournalUnescaped(std::string_view field);

}  // namespace quillfen
