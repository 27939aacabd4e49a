#include "core/trash_pass_record.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/journal_format.h"
#include "platform/private_folders.h"
#include "platform/replacing_file.h"
#include "platform/state_folder.h"
#include "platform/trash_directory.h"
#include "platform/user_trash.h"

namespace quillfen {
namespace {

// The shape of the record: lines of fields parted by single spaces, paths
// escaped as in the removal journal.
//   quillfen-trash-pass-1 <rows> <bytes> <start device> <start inode> <start folder> [<folder rows> <files in them>
//       [<pass id>]]
//   <bytes> <device> <inode> <folder device> <folder inode> <b|c|-> <seconds> <nanoseconds> <size>
//       <trash directory> <name in its files/> <listed path> [d <files> <folders> <0|1 holds a mount>]
//   [+ <modified seconds, or - when not known> <disk bytes>]
//   [= <device> <inode> <disk bytes> <links> <links the row holds>]...
// The bracketed fields follow a folder row's line alone (its listed path
// ends in '/'); a line without them is a file's, as every line of a record
// written before folder rows could be trashed is. The "+" line belongs to
// the row line just before it, and gives the facts a row shows that records
// once lacked; it is a line of its own so that each row's line keeps the
// shape it had: a reader from before skips the "+" line as one it cannot
// read and still undoes the row, and a record from before, without them,
// reads as rows of no time and no disk usage. The header's bracketed
// counts, for the offer of an undo, are there when folder rows are or an id
// follows; the pass's id (16 hex digits) is in every record written since
// records had one. The "=" lines after a row's lines are its files with
// several links, one a file (a reader from before skips them as damaged
// row lines; a row without them frees its whole disk usage).
constexpr std::string_view kMagic = "quillfen-trash-pass-1";
constexpr const char* kName = "/last-trash-pass";

// Written out a megabyte at a time, so that a record of 10^6 rows never sits
// whole in memory.
constexpr std::size_t kChunkBytes = 1u << 20;

void Number(std::string& out, std::uint64_t value) {
  AppendJournalNumber(out, value);
  out += ' ';
}

void SignedNumber(std::string& out, std::int64_t value) {
  AppendJournalNumber(out, value);
  out += ' ';
}

template <typename Number>
bool Read(std::string_view text, Number& value) {
  return ReadJournalNumber(text, value);
}

// A row's facts: its line's first three fields into `out`, and the "+"
// line after it into `later`. Taken apart whole, so that a fact added to
// RowFacts does not compile here until the record keeps it (on the "+"
// line, after the fields it has today, which records written before lack).
// A row's stamp is not written: the stamp the trash read stands for it once
// the row is back (see RowsBack).
constexpr std::string_view kLaterFacts = "+";
constexpr std::string_view kLinkedFile = "=";

void WriteLinkedFile(std::string& out, const LinkedFile& file) {
  out += kLinkedFile;
  out += ' ';
  Number(out, file.identity.device);
  Number(out, file.identity.inode);
  Number(out, file.disk);
  Number(out, file.links);
  AppendJournalNumber(out, file.inside);
  out += '\n';
}

// An "=" line's file, or nothing for a damaged line.
std::optional<LinkedFile> ReadLinkedFile(const std::vector<std::string_view>& fields) {
  LinkedFile file;
  if (fields.size() != 6 || !Read(fields[1], file.identity.device) || !Read(fields[2], file.identity.inode) ||
      !Read(fields[3], file.disk) || !Read(fields[4], file.links) || !Read(fields[5], file.inside) ||
      file.links < 2 || file.inside == 0 || file.inside > file.links) {
    return std::nullopt;
  }
  return file;
}

void WriteFacts(std::string& out, std::string& later, const RowFacts& facts) {
  const auto& [bytes, identity, stamp, modified, disk] = facts;
  (void)stamp;
  Number(out, bytes);
  Number(out, identity.device);
  Number(out, identity.inode);
  later = kLaterFacts;
  later += ' ';
  if (modified == kUnknownModified) {
    later += "- ";
  } else {
    SignedNumber(later, modified);
  }
  AppendJournalNumber(later, disk);
  later += '\n';
}

bool ReadFacts(const std::vector<std::string_view>& fields, RowFacts& facts) {
  auto& [bytes, identity, stamp, modified, disk] = facts;
  stamp = {};
  modified = kUnknownModified;  // until a "+" line says
  disk = 0;
  return Read(fields[0], bytes) && Read(fields[1], identity.device) && Read(fields[2], identity.inode);
}

// The "+" line's facts into `facts`; a damaged line changes nothing.
void ReadLaterFacts(const std::vector<std::string_view>& fields, RowFacts& facts) {
  std::int64_t modified = kUnknownModified;
  std::uint64_t disk = 0;
  if (fields.size() != 3 || (fields[1] != "-" && (!Read(fields[1], modified) || modified == kUnknownModified)) ||
      !Read(fields[2], disk)) {
    return;
  }
  facts.modified = modified;
  facts.disk = disk;
}

bool ReadHeader(std::string_view line, SavedPassSummary& summary, TrashPass* pass, std::uint64_t* id = nullptr) {
  const std::vector<std::string_view> fields = JournalFields(line);
  FileIdentity start;
  std::uint64_t passId = 0;
  if (fields.size() == 9) {
    const std::string_view digits = fields[8];
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), passId, 16);
    if (digits.size() != 16 || error != std::errc() || end != digits.data() + digits.size()) return false;
  }
  if (id != nullptr) *id = passId;
  if ((fields.size() != 6 && fields.size() != 8 && fields.size() != 9) || fields[0] != kMagic ||
      !Read(fields[1], summary.rows) || !Read(fields[2], summary.bytes) || !Read(fields[3], start.device) ||
      !Read(fields[4], start.inode)) {
    return false;
  }
  summary.files = summary.rows;
  if (fields.size() >= 8) {
    std::size_t inside = 0;
    if (!Read(fields[6], summary.folders) || !Read(fields[7], inside) || summary.folders > summary.rows) return false;
    summary.files = summary.rows - summary.folders + inside;
  }
  std::optional<std::string> folder = JournalUnescaped(fields[5]);
  if (!folder || folder->empty() || folder->back() != '/') return false;
  if (pass != nullptr) {
    pass->startFolder = std::move(*folder);
    pass->startIdentity = start;
    pass->id = passId;
  }
  return true;
}

// The id in the header of the record at `path`; nothing without a record
// (or one not of this shape).
std::optional<std::uint64_t> SavedId(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  SavedPassSummary summary;
  std::uint64_t id = 0;
  if (!ReadHeader(line, summary, nullptr, &id)) return std::nullopt;
  return id;
}

// Writes the record; the caller holds its lock.
int Save(const std::string& folder, const TrashPass& pass) {
  const std::string path = folder + kName;
  if (pass.rows.empty()) return RemoveFileIfThere(path);
  if (!MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  static thread_local std::mt19937_64 random{std::random_device{}()};
  ReplacingFile file;
  if (const int error = file.Create(path + ".new-" + PassText(random())); error != 0) return error;

  std::string text(kMagic);
  text += ' ';
  Number(text, pass.rows.size());
  Number(text, pass.bytes);
  Number(text, pass.startIdentity.device);
  Number(text, pass.startIdentity.inode);
  AppendJournalEscaped(text, pass.startFolder);
  const TrashedCounts counts = CountTrashed(pass.rows);
  text += ' ';
  Number(text, counts.folders);
  Number(text, counts.files - (pass.rows.size() - counts.folders));
  text += PassText(pass.id);
  text += '\n';
  int error = 0;
  std::string later;
  for (const TrashedRow& row : pass.rows) {
    const TrashPlacement* place = row.placement.get();
    if (place == nullptr || place->directory == nullptr) continue;
    WriteFacts(text, later, row.facts);
    Number(text, place->folder.device);
    Number(text, place->folder.inode);
    if (place->stamp) {
      text += place->stamp->time == FileStamp::Time::kBirth ? "b " : "c ";
      SignedNumber(text, place->stamp->seconds);
      Number(text, place->stamp->nanoseconds);
      Number(text, place->stamp->size);
    } else {
      text += "- 0 0 0 ";
    }
    AppendJournalEscaped(text, place->directory->path());
    text += ' ';
    AppendJournalEscaped(text, place->trashName);
    text += ' ';
    AppendJournalEscaped(text, row.path);
    if (place->isFolder) {
      text += " d ";
      Number(text, row.contents.files);
      Number(text, row.contents.folders);
      text += row.contents.holdsMount ? '1' : '0';
    }
    text += '\n';
    text += later;
    for (const LinkedFile& file : row.links) WriteLinkedFile(text, file);
    if (text.size() >= kChunkBytes) {
      error = file.Write(text);
      text.clear();
      if (error != 0) break;
    }
  }
  if (error == 0) error = file.Write(text);
  return error != 0 ? error : file.Replace(path);
}

}  // namespace

int SaveTrashPass(const std::string& folder, const TrashPass& pass) {
  if (!pass.rows.empty() && !MakePrivateFolders(folder)) return errno != 0 ? errno : ENOTDIR;
  const StateLock lock(folder);
  return Save(folder, pass);
}

int ReplaceUndoneTrashPass(const std::string& folder, const TrashPass& pass) {
  // The look and the replace under the record's lock, which every save
  // takes: a newer pass's record lands before the look or after the replace.
  const StateLock lock(folder);
  const std::optional<std::uint64_t> saved = SavedId(folder + kName);
  if (!saved || *saved != pass.id) return 0;
  return Save(folder, pass);
}

std::uint64_t NewPassId() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    if (const std::uint64_t id = random(); id != 0) return id;
  }
}

std::optional<SavedPassSummary> SavedTrashPass(const std::string& folder) {
  std::ifstream in(folder + kName, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  SavedPassSummary summary;
  if (!ReadHeader(line, summary, nullptr) || summary.rows == 0) return std::nullopt;
  return summary;
}

std::optional<TrashPass> LoadTrashPass(const std::string& folder, int& error) {
  error = 0;
  std::ifstream in(folder + kName, std::ios::binary);
  if (!in) {
    if (errno != ENOENT) error = errno != 0 ? errno : EIO;
    return std::nullopt;
  }
  TrashPass pass;
  SavedPassSummary summary;
  std::string line;
  if (!std::getline(in, line) || !ReadHeader(line, summary, &pass)) {
    error = EBADMSG;
    return std::nullopt;
  }
  // Each trash directory is opened once, for all its rows.
  std::map<std::string, std::shared_ptr<TrashDirectory>, std::less<>> trashes;
  pass.rows.reserve(summary.rows);
  // Whether the last row line was read: a "+" line after a damaged one is its, and skipped with it.
  bool rowRead = false;
  // The same for the "=" lines, which follow the row's "+" line.
  bool linksRead = false;
  while (std::getline(in, line)) {
    const std::vector<std::string_view> f = JournalFields(line);
    if (!f.empty() && f[0] == kLaterFacts) {
      // One "+" line a row; a damaged one leaves the row as a record without them would.
      if (rowRead) ReadLaterFacts(f, pass.rows.back().facts);
      rowRead = false;
      continue;
    }
    if (!f.empty() && f[0] == kLinkedFile) {
      // A damaged one leaves the row without that file: it counts as freeing its blocks.
      if (linksRead) {
        if (std::optional<LinkedFile> file = ReadLinkedFile(f)) pass.rows.back().links.push_back(*file);
      }
      rowRead = false;
      continue;
    }
    rowRead = false;
    linksRead = false;
    TrashedRow row;
    FileIdentity folderIdentity;
    FileStamp stamp;
    const bool folder = f.size() == 16 && f[12] == "d";
    const bool shaped = f.size() == 12 || folder;
    std::optional<std::string> trashPath = shaped ? JournalUnescaped(f[9]) : std::nullopt;
    std::optional<std::string> trashName = shaped ? JournalUnescaped(f[10]) : std::nullopt;
    std::optional<std::string> listed = shaped ? JournalUnescaped(f[11]) : std::nullopt;
    if (folder &&
        (!Read(f[13], row.contents.files) || !Read(f[14], row.contents.folders) || (f[15] != "0" && f[15] != "1"))) {
      continue;
    }
    if (!trashPath || !trashName || !listed || listed->ends_with('/') != folder || !ReadFacts(f, row.facts) ||
        !Read(f[3], folderIdentity.device) || !Read(f[4], folderIdentity.inode) || !Read(f[6], stamp.seconds) ||
        !Read(f[7], stamp.nanoseconds) || !Read(f[8], stamp.size)) {
      continue;  // a damaged line: its file stays in the trash, as any trash client can still restore it
    }
    auto trash = trashes.find(*trashPath);
    if (trash == trashes.end()) trash = trashes.emplace(*trashPath, OpenTrashDirectory(*trashPath)).first;
    row.path = std::move(*listed);
    if (folder) {
      row.contents.bytes = row.facts.bytes;
      row.contents.holdsMount = f[15] == "1";
    }
    auto placement = std::make_shared<TrashPlacement>(trash->second, std::move(*trashName), row.facts.identity,
                                                      folderIdentity, folder);
    if (f[5] == "b" || f[5] == "c") {
      stamp.time = f[5] == "b" ? FileStamp::Time::kBirth : FileStamp::Time::kChange;
      placement->stamp = stamp;
    }
    row.placement = std::move(placement);
    pass.bytes += row.facts.bytes;
    pass.rows.push_back(std::move(row));
    rowRead = true;
    linksRead = true;
  }
  return pass;
}

}  // namespace quillfen
