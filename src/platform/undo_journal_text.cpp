/*
 * Builds the journal's name and lines from a pass id and trashed items, and reads both back. An id
 * is accepted only as exactly 16 hex digits, in the name and in the header alike. The first line
 * must be the header; item lines after it go into a set, so their order and repeats are lost.
 */
#include "platform/undo_journal_text.h"

#include <charconv>
#include <vector>

#include "platform/journal_format.h"
#include "platform/journal_line.h"

namespace quillfen {
namespace {

constexpr std::string_view kPrefix = "undo-";
constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kMagic = "quillfen-undo-journal-1";

std::optional<std::uint64_t> Hex(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  // from_chars stops at the first character that is no digit, so its end is checked too:
  // "0000000000000g1f" stops at the g and is refused.
  if (digits.size() != 16 || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string UndoJournalName(std::uint64_t record) {
  return std::string(kPrefix) + PassText(record) + std::string(kSuffix);
}

std::optional<std::uint64_t> UndoJournalRecord(std::string_view name) {
  // The prefix ends in '-' and the suffix starts with '.', so they cannot overlap: a name that
  // passes has at least 13 characters and the length below cannot wrap.
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  return Hex(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()));
}

std::string UndoJournalHeader(std::uint64_t record) {
  std::string header;
  JournalLine(header).Word(kMagic).Word(PassText(record)).End();
  return header;
}

std::string UndoJournalItem(std::string_view trashPath, std::string_view trashName) {
  std::string line;
  JournalLine(line).Word("U").Escaped(trashPath).Escaped(trashName).End();
  return line;
}

std::optional<LeftUndo> ParseUndoJournal(std::string_view text) {
  LeftUndo left;
  bool header = false;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string_view::npos; begin = end + 1) {
    const std::vector<std::string_view> fields = JournalFields(text.substr(begin, end - begin));
    if (!header) {
      const std::optional<std::uint64_t> record =
          fields.size() == 2 && fields[0] == kMagic ? Hex(fields[1]) : std::nullopt;
      if (!record) return std::nullopt;
      left.record = *record;
      header = true;
    } else if (fields.size() == 3 && fields[0] == "U") {
      std::optional<std::string> trash = JournalUnescaped(fields[1]);
      std::optional<std::string> name = JournalUnescaped(fields[2]);
      // An item that does not unescape is skipped; the others still count.
      if (trash && name) left.noted.emplace(std::move(*trash), std::move(*name));
    }
  }
  if (!header) return std::nullopt;
  return left;
}

}  // namespace quillfen
