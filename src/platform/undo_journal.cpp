#include "platform/undo_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/dir_reader.h"
#include "platform/journal_format.h"
#include "platform/journal_line.h"
#include "platform/locked_file.h"
#include "platform/private_folders.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

constexpr std::string_view kPrefix = "undo-";
constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kMagic = "quillfen-undo-journal-1";
// A line for each file of a pass of 10^7 files is far below this.
constexpr std::uint64_t kMostBytes = std::uint64_t{4} << 30;

std::optional<std::uint64_t> Hex(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.size() != 16 || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// What a journal holds; a line cut by a kill is not read.
std::optional<LeftUndo> Parse(std::string_view text) {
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
      if (trash && name) left.noted.emplace(std::move(*trash), std::move(*name));
    }
  }
  if (!header) return std::nullopt;
  return left;
}

}  // namespace

int UndoJournal::Open(const std::string& folder, std::uint64_t record, std::unique_ptr<UndoJournal>& journal) {
  if (folder.empty() || folder[0] != '/') return ENOENT;
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  const std::string path = folder + "/" + std::string(kPrefix) + PassText(record) + std::string(kSuffix);
  FileHandle file;
  if (const int error = CreateLockedFile(path, file); error != 0) return error;
  std::string header;
  JournalLine(header).Word(kMagic).Word(PassText(record)).End();
  if (!WriteAll(file.fd(), header)) {
    const int error = errno;
    ::unlink(path.c_str());
    return error;
  }
  journal.reset(new UndoJournal(path, std::move(file)));
  return 0;
}

UndoJournal::~UndoJournal() { ::unlink(path_.c_str()); }

int UndoJournal::Note(std::string_view trashPath, std::string_view trashName) {
  std::string line;
  JournalLine(line).Word("U").Escaped(trashPath).Escaped(trashName).End();
  return WriteAll(file_.fd(), line) ? 0 : errno;
}

void FinishLeftUndos(const std::string& folder, const std::function<bool(const LeftUndo&)>& finish) {
  const FileHandle dir = FileHandle::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return;
  DirListing listing;
  listing.Read(dir.fd());
  for (const DirEntry entry : listing) {
    const std::string_view name = entry.name;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) ||
        !Hex(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size()))) {
      continue;
    }
    const FileHandle file = LockIdleFile(dir.fd(), name.data());
    if (!file.ok()) continue;
    const std::optional<std::string> text = ReadWholeFile(file.fd(), kMostBytes);
    const std::optional<LeftUndo> left = text ? Parse(*text) : std::nullopt;
    if (!left || finish(*left)) ::unlinkat(dir.fd(), name.data(), 0);
  }
}

}  // namespace quillfen
