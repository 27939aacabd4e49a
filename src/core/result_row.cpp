/*
 * Packs what a search learnt of a file into a small row and unpacks it again. StoreRow decides
 * once, when the row is made, between packed members and a whole record kept with the path; the
 * row's `spilled` flag then steers every reader and setter to the right place.
 */
#include "core/result_row.h"

#include <cstring>
#include <limits>

#include "core/debug_check.h"

namespace quillfen {
namespace {

constexpr std::uint32_t kMaxCode = std::numeric_limits<std::uint32_t>::max();

// The bound is strict because the code is the time plus one: 4294967294 still fits, as 4294967295,
// and the next second would wrap to 0, the code for unknown.
bool TimeFits(std::int64_t modified) {
  return modified == kUnknownModified || (modified >= 0 && modified < std::int64_t{kMaxCode});
}
std::uint32_t TimeCode(std::int64_t modified) {
  return modified == kUnknownModified ? 0 : static_cast<std::uint32_t>(modified + 1);
}
// Only whole 512-byte units survive packing: 4096 is kept as 8, while 1000 would lose its
// remainder and so does not fit.
bool DiskFits(std::uint64_t disk) { return disk % 512 == 0 && disk / 512 <= kMaxCode; }

// Valid only for a path stored with room for a record, that is, a spilled row's.
RowFacts LoadRecord(const char* path) {
  RowFacts facts;
  std::memcpy(&facts, PathStore::Reserved(path, sizeof facts), sizeof facts);
  return facts;
}
void StoreRecord(const char* path, const RowFacts& facts) {
  std::memcpy(PathStore::Reserved(path, sizeof facts), &facts, sizeof facts);
}

}  // namespace

RowFacts ResultRow::SpilledFacts() const { return LoadRecord(path); }

RowFacts ResultRow::Facts() const {
  if (spilled) {
    RowFacts facts = LoadRecord(path);
    // The setters never refresh the record's size, so the row's own member wins.
    facts.bytes = bytes;
    return facts;
  }
  return {.bytes = bytes, .identity = Identity(), .stamp = stamp, .modified = Modified(), .disk = Disk()};
}

FileIdentity ResultRow::Identity() const {
  if (path == nullptr) return {};  // a row made by no store has no facts
  if (spilled) return LoadRecord(path).identity;
  const PathVolume volume = PathStore::RecordedVolume(path);
  // An inode of 0x500000007 was split into 5 with the path and 7 in the row.
  return {.device = volume.device, .inode = volume.inodeHigh << 32 | inodeLow};
}

// A row that is not spilled has no record to fall back on, so the value must fit its packed
// member.
void ResultRow::SetDisk(std::uint64_t disk) {
  QUILLFEN_ASSERT(spilled || DiskFits(disk));
  if (!spilled) {
    diskBlocks = static_cast<std::uint32_t>(disk / 512);
    return;
  }
  RowFacts facts = LoadRecord(path);
  facts.disk = disk;
  StoreRecord(path, facts);
}

void ResultRow::SetModified(std::int64_t modified) {
  QUILLFEN_ASSERT(spilled || TimeFits(modified));
  if (!spilled) {
    modifiedCode = TimeCode(modified);
    return;
  }
  RowFacts facts = LoadRecord(path);
  facts.modified = modified;
  StoreRecord(path, facts);
}

ResultRow StoreRow(PathStore& store, const NewRow& made, std::string_view first, std::string_view second) {
  const RowFacts& facts = made.facts;
  // A folder row's figures come later, and may not fit: it keeps room for them.
  const bool spill = made.folder || !TimeFits(facts.modified) || !DiskFits(facts.disk);
  const PathVolume volume{.device = facts.identity.device, .inodeHigh = facts.identity.inode >> 32};
  ResultRow row{.path = store.AddRecorded(first, second, volume, spill ? sizeof(RowFacts) : 0),
                .bytes = facts.bytes,
                .stamp = facts.stamp,
                .inodeLow = static_cast<std::uint32_t>(facts.identity.inode),
                .modifiedCode = spill ? 0 : TimeCode(facts.modified),
                .diskBlocks = spill ? 0 : static_cast<std::uint32_t>(facts.disk / 512),
                .folder = made.folder,
                .linked = made.linked,
                .spilled = spill};
  // Room for the record was reserved only for a spilled row.
  if (spill) StoreRecord(row.path, facts);
  return row;
}

}  // namespace quillfen
