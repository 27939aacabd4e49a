#include "core/path_store.h"

#include <algorithm>
#include <cstring>

namespace quillfen {
namespace {

// Large enough that a block's own bookkeeping is negligible, small enough
// that the unused end of the last block is too.
constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

std::string_view PathStore::Add(std::string_view first, std::string_view second) {
  const std::size_t length = first.size() + second.size();
  if (blocks_.empty() || blocks_.back().size - used_ < length) {
    const std::size_t size = std::max(kBlockBytes, length);
    // Not zeroed: every byte a path takes is written before it is read.
    blocks_.push_back({.bytes = std::make_unique_for_overwrite<char[]>(size), .size = size});
    used_ = 0;
    held_ += size;
  }
  char* at = blocks_.back().bytes.get() + used_;
  if (!first.empty()) std::memcpy(at, first.data(), first.size());
  if (!second.empty()) std::memcpy(at + first.size(), second.data(), second.size());
  used_ += length;
  return {at, length};
}

void PathStore::Adopt(PathStore&& other) {
  if (other.blocks_.empty()) return;
  // Our last block's free end is kept usable by putting the adopted blocks before it.
  const bool haveOwn = !blocks_.empty();
  auto insertAt = haveOwn ? blocks_.end() - 1 : blocks_.end();
  blocks_.insert(insertAt, std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  if (!haveOwn) used_ = other.used_;
  held_ += other.held_;
  other.blocks_.clear();
  other.used_ = 0;
  other.held_ = 0;
}

void PathStore::Clear() {
  blocks_.clear();
  used_ = 0;
  held_ = 0;
}

}  // namespace quillfen
