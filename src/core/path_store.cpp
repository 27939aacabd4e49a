#include "core/path_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/debug_check.h"

namespace quillfen {
namespace {

// Large enough that a block's own bookkeeping is negligible, small enough
// that the unused end of the last block is too. Every block starts at a
// multiple of it (a longer block too), and every path starts within its
// block's first kBlockBytes, so the header is the path's address rounded down.
constexpr std::size_t kBlockBytes = 256 * 1024;
// At most this many volumes per block: the index is one byte.
constexpr std::uint32_t kVolumesPerBlock = 255;

// At each block's start; the block's volume table grows down from its end.
struct Header {
  std::uint64_t size;
  std::uint32_t volumes;
  std::uint32_t unused;
};
constexpr std::size_t kHeaderBytes = sizeof(Header);

const char* BlockOf(const char* path) {
  return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(path) & ~std::uintptr_t{kBlockBytes - 1});
}
Header HeaderOf(const char* block) {
  Header header;
  std::memcpy(&header, block, sizeof header);
  return header;
}
char* VolumeEntry(char* block, std::size_t size, std::uint32_t index) {
  return block + size - (std::size_t{index} + 1) * sizeof(PathVolume);
}

// The length is written backwards from the byte before the path, seven bits
// a byte, lowest first; a set top bit says another byte follows.
std::size_t LengthBytes(std::size_t length) {
  std::size_t bytes = 1;
  for (; length >= 0x80; length >>= 7) ++bytes;
  return bytes;
}

}  // namespace

void PathStore::Free::operator()(char* block) const { ::operator delete[](block, std::align_val_t{kBlockBytes}); }

std::size_t PathStore::FreeBytes() const {
  if (blocks_.empty()) return 0;
  const Block& last = blocks_.back();
  return last.size - used_ - HeaderOf(last.bytes.get()).volumes * sizeof(PathVolume);
}

bool PathStore::Fits(std::size_t length, bool newVolume) const {
  // Strictly more than asked: a path's first byte then lies below the block's end.
  return !blocks_.empty() && FreeBytes() > length + (newVolume ? sizeof(PathVolume) : 0);
}

void PathStore::StartBlock(std::size_t length) {
  const std::size_t size = std::max(kBlockBytes, kHeaderBytes + length + sizeof(PathVolume) + 1);
  Block block{.bytes = std::unique_ptr<char[], Free>(
                  static_cast<char*>(::operator new[](size, std::align_val_t{kBlockBytes}))),
              .size = size};
  const Header header{.size = size, .volumes = 0, .unused = 0};
  std::memcpy(block.bytes.get(), &header, sizeof header);
  blocks_.push_back(std::move(block));
  used_ = kHeaderBytes;
  held_ += size;
  lastVolume_ = -1;
}

std::string_view PathStore::Add(std::string_view first, std::string_view second) {
  const std::size_t length = first.size() + second.size();
  if (!Fits(length, false)) StartBlock(length);
  char* at = blocks_.back().bytes.get() + used_;
  if (!first.empty()) std::memcpy(at, first.data(), first.size());
  if (!second.empty()) std::memcpy(at + first.size(), second.data(), second.size());
  used_ += length;
  return {at, length};
}

int PathStore::FindVolume(const PathVolume& volume) const {
  if (blocks_.empty()) return -1;
  char* block = blocks_.back().bytes.get();
  const Header header = HeaderOf(block);
  const auto matches = [&](std::uint32_t index) {
    PathVolume entry;
    std::memcpy(&entry, VolumeEntry(block, header.size, index), sizeof entry);
    return entry == volume;
  };
  // Nearly always the one used last: a folder's files share it.
  if (lastVolume_ >= 0 && matches(static_cast<std::uint32_t>(lastVolume_))) return lastVolume_;
  for (std::uint32_t i = 0; i < header.volumes; ++i) {
    if (matches(i)) return static_cast<int>(i);
  }
  return -1;
}

const char* PathStore::AddRecorded(std::string_view first, std::string_view second, const PathVolume& volume,
                                   std::size_t reserve) {
  const std::size_t length = first.size() + second.size();
  const std::size_t lengthBytes = LengthBytes(length);
  const std::size_t record = reserve + 1 + lengthBytes + length;
  int index = FindVolume(volume);
  const bool tableFull = !blocks_.empty() && HeaderOf(blocks_.back().bytes.get()).volumes == kVolumesPerBlock;
  if ((index < 0 && tableFull) || !Fits(record, index < 0)) {
    StartBlock(record);
    index = -1;  // a new block has no volume yet
  }
  char* block = blocks_.back().bytes.get();
  if (index < 0) {
    Header header = HeaderOf(block);
    index = static_cast<int>(header.volumes);
    std::memcpy(VolumeEntry(block, header.size, header.volumes), &volume, sizeof volume);
    ++header.volumes;
    std::memcpy(block, &header, sizeof header);
  }
  lastVolume_ = index;
  char* at = block + used_;
  std::memset(at, 0, reserve);
  at += reserve;
  *at++ = static_cast<char>(index);
  char* path = at + lengthBytes;
  std::size_t rest = length;
  for (char* p = path - 1; p >= at; --p) {
    *p = static_cast<char>((rest & 0x7F) | (p > at ? 0x80 : 0));
    rest >>= 7;
  }
  if (!first.empty()) std::memcpy(path, first.data(), first.size());
  if (!second.empty()) std::memcpy(path + first.size(), second.data(), second.size());
  used_ += record;
  QUILLFEN_ASSERT(BlockOf(path) == block);
  return path;
}

std::size_t PathStore::LongLength(const char* path) {
  std::size_t length = 0;
  unsigned shift = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path) - 1;; --p, shift += 7) {
    length |= std::size_t{*p & 0x7Fu} << shift;
    if ((*p & 0x80u) == 0) return length;
  }
}

namespace {
const char* IndexByte(const char* path) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path) - 1;
  while ((*p & 0x80u) != 0) --p;
  return reinterpret_cast<const char*>(p) - 1;
}
}  // namespace

PathVolume PathStore::RecordedVolume(const char* path) {
  const char* block = BlockOf(path);
  const auto index = static_cast<std::uint32_t>(static_cast<unsigned char>(*IndexByte(path)));
  PathVolume volume;
  std::memcpy(&volume, VolumeEntry(const_cast<char*>(block), HeaderOf(block).size, index), sizeof volume);
  return volume;
}

char* PathStore::Reserved(const char* path, std::size_t reserve) {
  // The store's bytes are its own, not constant: a row hands out pointers
  // that only read them, and its owner writes the room it reserved.
  return const_cast<char*>(IndexByte(path)) - reserve;
}

void PathStore::Adopt(PathStore&& other) {
  if (other.blocks_.empty()) return;
  // Our last block's free end is kept usable by putting the adopted blocks before it.
  const bool haveOwn = !blocks_.empty();
  auto insertAt = haveOwn ? blocks_.end() - 1 : blocks_.end();
  blocks_.insert(insertAt, std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  if (!haveOwn) {
    used_ = other.used_;
    lastVolume_ = other.lastVolume_;
  }
  held_ += other.held_;
  other.blocks_.clear();
  other.used_ = 0;
  other.held_ = 0;
  other.lastVolume_ = -1;
}

void PathStore::Clear() {
  blocks_.clear();
  used_ = 0;
  held_ = 0;
  lastVolume_ = -1;
}

}  // namespace quillfen
