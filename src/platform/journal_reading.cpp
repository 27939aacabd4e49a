/*
 * Turns the text of a removal journal back into a start folder and a map of records keyed by
 * index, and recognises journal files by name. The first line decides whether the text is accepted
 * at all. After it, R and D lines create records, and B, T and P lines fill in records already
 * made, so their order matters. A later line that is malformed or names an unknown index is passed
 * over, and reading goes on.
 */
#include "platform/journal_reading.h"

#include <charconv>
#include <vector>

#include "platform/journal_format.h"

namespace quillfen {

std::optional<LeftJournal> ParseJournal(std::string_view text) {
  LeftJournal journal;
  bool header = false;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string_view::npos; begin = end + 1) {
    const std::vector<std::string_view> fields = JournalFields(text.substr(begin, end - begin));
    if (!header) {
      if (fields.size() != 5 || fields[0] != kJournalMagic || (fields[1] != "delete" && fields[1] != "trash") ||
          !ReadJournalNumber(fields[2], journal.start.device) || !ReadJournalNumber(fields[3], journal.start.inode)) {
        return std::nullopt;
      }
      std::optional<std::string> start = JournalUnescaped(fields[4]);
      if (!start || start->empty()) return std::nullopt;
      journal.trash = fields[1] == "trash";
      journal.startPath = std::move(*start);
      header = true;
      continue;
    }
    // The record a line about record `fields[1]` adds to, or none.
    const auto recordOf = [&]() -> JournalRecord* {
      // Finding rather than indexing the map keeps a stray line from creating a record that has no
      // identity or path.
      std::size_t index = 0;
      if (!ReadJournalNumber(fields[1], index)) return nullptr;
      const auto record = journal.records.find(index);
      return record == journal.records.end() ? nullptr : &record->second;
    };
    if (fields[0] == "S" && fields.size() == 2) {
      ReadJournalNumber(fields[1], journal.settled);
    } else if ((fields[0] == "R" || fields[0] == "D") && fields.size() == 5) {
      // "R 3 2049 77 a%20b" becomes record 3, device 2049, inode 77, path "a b". The escaped blank
      // is what keeps the count at five fields.
      std::size_t index = 0;
      JournalRecord record;
      record.folder = fields[0] == "D";
      std::optional<std::string> relative = JournalUnescaped(fields[4]);
      if (ReadJournalNumber(fields[1], index) && ReadJournalNumber(fields[2], record.identity.device) &&
          ReadJournalNumber(fields[3], record.identity.inode) && relative && !relative->empty()) {
        record.relative = std::move(*relative);
        // A repeated index replaces the whole record, including sizes, stamp and trash names noted
        // for it before.
        journal.records.insert_or_assign(index, std::move(record));
      }
    } else if (fields[0] == "B" && (fields.size() == 3 || fields.size() == 4)) {
      // Read into locals first, so a bad file count leaves the record's byte count untouched too.
      std::uint64_t bytes = 0;
      std::uint64_t files = 0;
      JournalRecord* record = recordOf();
      if (record != nullptr && ReadJournalNumber(fields[2], bytes) &&
          (fields.size() == 3 || ReadJournalNumber(fields[3], files))) {
        record->bytes = bytes;
        record->files = files;
      }
    } else if (fields[0] == "T" && fields.size() == 3) {
      std::int64_t encoded = 0;
      JournalRecord* record = recordOf();
      if (record != nullptr && ReadJournalNumber(fields[2], encoded)) record->stamp = {.encoded = encoded};
    } else if (fields[0] == "M" && fields.size() == 1) {
      journal.recorded = true;
    } else if (fields[0] == "P" && fields.size() == 4) {
      std::optional<std::string> path = JournalUnescaped(fields[2]);
      std::optional<std::string> name = JournalUnescaped(fields[3]);
      JournalRecord* record = recordOf();
      // Both names must unescape before either is stored, so a record never holds half a trash
      // placement.
      if (record != nullptr && path && name) {
        record->trashPath = std::move(*path);
        record->trashName = std::move(*name);
      }
    }
  }
  // Reached with no header when the text is empty or its first line has no line end.
  if (!header) return std::nullopt;
  return journal;
}

std::optional<std::uint64_t> JournalPassOf(std::string_view name, std::string_view suffix) {
  if (!name.starts_with(kJournalPrefix) || !name.ends_with(suffix)) return std::nullopt;
  const std::string_view digits =
      name.substr(kJournalPrefix.size(), name.size() - kJournalPrefix.size() - suffix.size());
  std::uint64_t pass = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pass, 16);
  // Sixteen hex digits always fit 64 bits. "removal-00000000000000ff.journal" gives 255; a shorter
  // number or a stray character gives nothing.
  if (digits.size() != 16 || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return pass;
}

}  // namespace quillfen
