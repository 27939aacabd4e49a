#include "core/result_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/size_text.h"

namespace quillfen {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes at once: ASCII a-z become A-Z, every other byte is kept.
std::uint64_t FoldWord(std::uint64_t w) {
  const std::uint64_t low7 = w & ~kHighBits;
  const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;   // high bit: byte >= 'a'
  const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: byte > 'z'
  const std::uint64_t lower = atLeastA & ~aboveZ & ~w & kHighBits;
  return w - (lower >> 2);  // 0x80 >> 2 is the 0x20 between the cases
}

std::uint64_t LoadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

unsigned char FoldByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

// Values equal within the smaller magnitude times 1e-16 compare equal.
int CompareKeys(double x, double y) {
  if (std::fabs(x - y) <= std::min(std::fabs(x), std::fabs(y)) * 1e-16) return 0;
  return x < y ? -1 : 1;
}

constexpr std::uint64_t kExactKeysBelow = 1'000'000'000'000'000;

}  // namespace

int ComparePaths(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  // Paths share long folder prefixes: skip them a word at a time.
  for (; i + 8 <= common; i += 8) {
    const std::uint64_t wa = LoadWord(a.data() + i);
    const std::uint64_t wb = LoadWord(b.data() + i);
    if (wa == wb) continue;
    std::uint64_t fa = FoldWord(wa);
    std::uint64_t fb = FoldWord(wb);
    if (fa == fb) continue;
    if constexpr (std::endian::native == std::endian::little) {
      fa = __builtin_bswap64(fa);
      fb = __builtin_bswap64(fb);
    }
    return fa < fb ? -1 : 1;
  }
  for (; i < common; ++i) {
    const int ca = FoldByte(static_cast<unsigned char>(a[i]));
    const int cb = FoldByte(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareSizes(std::uint64_t a, std::uint64_t b) {
  if (a < kExactKeysBelow && b < kExactKeysBelow) return a < b ? -1 : (a > b ? 1 : 0);
  return CompareKeys(SortKeyValue(a), SortKeyValue(b));
}

int CompareRows(std::string_view pathA, std::uint64_t bytesA, std::string_view pathB,
                std::uint64_t bytesB, int tag, int data) {
  const int result = tag == kNameColumn ? ComparePaths(pathA, pathB) : CompareSizes(bytesA, bytesB);
  return data == 1 ? -result : result;
}

int ListView1Compare(const ResultList& list, std::size_t i, std::size_t j, int data) {
  return CompareRows(list.Path(i), list.Bytes(i), list.Path(j), list.Bytes(j), list.Tag(), data);
}

void ResultList::Append(std::string_view path, std::uint64_t bytes) {
  if (path.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("path too long for the result list");
  }
  const bool report = observer_ != nullptr && !InUpdate();
  if (report) observer_->RowAboutToBeAppended(rows_.size());
  const std::uint64_t offset = arena_.size();
  arena_.insert(arena_.end(), path.begin(), path.end());
  rows_.push_back(Row{offset, 0, bytes, static_cast<std::uint32_t>(path.size()), 0});
  ranksValid_ = false;
  if (report) observer_->RowAppended(rows_.size() - 1);
}

void ResultList::Clear() {
  NotifyReset(true, true);
  rows_.clear();
  arena_.clear();
  ranksValid_ = false;
  NotifyReset(false, true);
}

std::string_view ResultList::Path(std::size_t i) const { return PathOf(rows_[i]); }

std::string ResultList::SizeText(std::size_t i) const { return FormatSize(rows_[i].bytes).size; }

void ResultList::SetSelectedRange(std::size_t first, std::size_t last, bool selected) {
  last = std::min(last, rows_.size());
  for (std::size_t i = first; i < last; ++i) rows_[i].selected = selected ? 1 : 0;
}

void ResultList::SelectAll() { SetSelectedRange(0, rows_.size(), true); }

void ResultList::SelectNone() { SetSelectedRange(0, rows_.size(), false); }

std::size_t ResultList::SelectedCount() const {
  return static_cast<std::size_t>(
      std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected != 0; }));
}

std::optional<std::size_t> ResultList::FirstSelected(std::size_t from) const {
  for (std::size_t i = from; i < rows_.size(); ++i) {
    if (rows_[i].selected) return i;
  }
  return std::nullopt;
}

void ResultList::RemoveAt(std::size_t i) {
  const bool report = observer_ != nullptr && !InUpdate();
  if (report) observer_->RowAboutToBeRemoved(i);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
  if (rows_.empty()) arena_.clear();
  if (report) observer_->RowRemoved(i);
}

void ResultList::RemoveSelectedBefore(std::size_t end) {
  end = std::min(end, rows_.size());
  NotifyReset(true);
  const auto stop = rows_.begin() + static_cast<std::ptrdiff_t>(end);
  const auto kept = std::remove_if(rows_.begin(), stop, [](const Row& r) { return r.selected != 0; });
  rows_.erase(kept, stop);
  if (rows_.empty()) arena_.clear();
  NotifyReset(false);
}

void ResultList::ColumnClick(int column) {
  // Negated through unsigned arithmetic so that no value can overflow.
  sortDirection_ = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(sortDirection_));
  tag_ = column;
  Sort(sortDirection_);
}

void ResultList::Sort(int data) {
  NotifyReset(true);
  SortRows(data);
  NotifyReset(false);
}

void ResultList::EndUpdate() {
  if (updateDepth_ == 0) return;
  if (--updateDepth_ > 0) return;
  NotifyReset(true);
  SortRows(0);
  // A search grows the vectors by doubling; give the slack back once it is done.
  if (arena_.capacity() > arena_.size() + arena_.size() / 32) arena_.shrink_to_fit();
  if (rows_.capacity() > rows_.size() + rows_.size() / 32) rows_.shrink_to_fit();
  NotifyReset(false);
}

std::size_t ResultList::HeldBytes() const {
  return arena_.capacity() + rows_.capacity() * sizeof(Row);
}

namespace {

// Rows already in order (a removal pass keeps the order; so does the first
// click after a search) are left as they are: checking costs one comparison
// per row, sorting about twenty.
template <typename Less>
void SortUnlessSorted(std::vector<ResultListRow>& rows, Less less) {
  if (!std::is_sorted(rows.begin(), rows.end(), less)) std::sort(rows.begin(), rows.end(), less);
}

}  // namespace

void ResultList::SortRows(int data) {
  const bool descending = data == 1;
  if (tag_ == kNameColumn) {
    SortByName(descending);
    return;
  }
  auto bySize = [](const Row& a, const Row& b) { return CompareSizes(a.bytes, b.bytes) < 0; };
  if (descending) {
    SortUnlessSorted(rows_, [&](const Row& a, const Row& b) { return bySize(b, a); });
  } else {
    SortUnlessSorted(rows_, bySize);
  }
}

void ResultList::SortByName(bool descending) {
  if (ranksValid_) {
    // Rows with equal paths have distinct ranks; their order is free anyway.
    if (descending) {
      SortUnlessSorted(rows_, [](const Row& a, const Row& b) { return b.nameRank < a.nameRank; });
    } else {
      SortUnlessSorted(rows_, [](const Row& a, const Row& b) { return a.nameRank < b.nameRank; });
    }
    return;
  }
  // Comparing paths reads the arena at random; from arena order (the order of
  // the walk, which keeps each folder's files together) the sort's later,
  // smaller partitions stay in cache. Going back to it costs far less than it saves.
  SortUnlessSorted(rows_, [](const Row& a, const Row& b) { return a.offset < b.offset; });
  auto byName = [this](const Row& a, const Row& b) { return ComparePaths(PathOf(a), PathOf(b)) < 0; };
  if (descending) {
    SortUnlessSorted(rows_, [&](const Row& a, const Row& b) { return byName(b, a); });
  } else {
    SortUnlessSorted(rows_, byName);
  }
  if (rows_.size() > std::numeric_limits<std::uint32_t>::max()) return;
  const auto count = static_cast<std::uint32_t>(rows_.size());
  for (std::uint32_t i = 0; i < count; ++i) rows_[i].nameRank = descending ? count - 1 - i : i;
  ranksValid_ = true;
}

void ResultList::NotifyReset(bool about, bool evenInUpdate) {
  // Inside a bulk update only emptying the list is reported; the outermost
  // EndUpdate reports everything else at once.
  if (observer_ == nullptr || (InUpdate() && !evenInUpdate)) return;
  if (about) {
    observer_->ListAboutToReset();
  } else {
    observer_->ListReset();
  }
}

}  // namespace quillfen
