#include "core/row_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "core/size_text.h"
#include "text/ascii_fold.h"

namespace quillfen {
namespace {

std::uint64_t LoadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Values equal within the smaller magnitude times 1e-16 compare equal.
int CompareKeys(double x, double y) {
  if (std::fabs(x - y) <= std::min(std::fabs(x), std::fabs(y)) * 1e-16) return 0;
  return x < y ? -1 : 1;
}

constexpr std::uint64_t kExactKeysBelow = 1'000'000'000'000'000;

// Rows enough for a thread of their own to pay for its start.
constexpr std::ptrdiff_t kRowsPerSortThread = 64 * 1024;

// Threads a large sort uses at most: one per core, up to eight.
unsigned SortThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

// std::sort of [first, last) on up to `threads` threads, in place: the range
// is split at its middle row (nth_element puts no greater row before it and
// no less one after it) and each half is sorted on a thread of its own, and
// so on down. A thread that cannot be had leaves its half to this one.
// Every thread is joined before this returns; neither nth_element nor sort
// throws with the comparers here, so nothing else can leave it early.
template <typename It, typename Less>
void SortInParallel(It first, It last, Less less, unsigned threads) {
  const std::ptrdiff_t count = last - first;
  if (threads < 2 || count < 2 * kRowsPerSortThread) {
    std::sort(first, last, less);
    return;
  }
  const It middle = first + count / 2;
  std::nth_element(first, middle, last, less);
  const unsigned lower = threads / 2;
  std::thread other;
  try {
    other = std::thread([=] { SortInParallel(first, middle, less, lower); });
  } catch (const std::system_error&) {
    SortInParallel(first, middle, less, 1);
  }
  SortInParallel(middle, last, less, threads - lower);
  if (other.joinable()) other.join();
}

// Rows already in order (a removal pass keeps the order; so does the first
// click after a search) are left as they are: checking costs one comparison
// per row, sorting about twenty.
template <typename It, typename Less>
void SortUnlessSorted(It first, It last, Less less) {
  if (!std::is_sorted(first, last, less)) SortInParallel(first, last, less, SortThreads());
}

// The row comparer as a strict order for std::sort, its column fixed so
// that no comparison of a pair looks at it.
template <SortColumn column>
struct RowLess {
  bool descending;
  bool operator()(const ResultRow& a, const ResultRow& b) const { return CompareRows(a, b, column, descending) < 0; }
};

// The path comparer for rows whose paths all begin with the same `skip`
// bytes (the searched folder, at least): those are not compared again.
struct PathLess {
  std::size_t skip;
  bool descending;
  bool operator()(const ResultRow& a, const ResultRow& b) const {
    const int result = ComparePaths(a.Path().substr(skip), b.Path().substr(skip));
    return descending ? result > 0 : result < 0;
  }
};

// How many bytes every path of [first, last) begins with alike.
template <typename It>
std::size_t CommonStart(It first, It last) {
  if (first == last) return 0;
  const std::string_view one = first->Path();
  std::size_t common = one.size();
  for (It at = first + 1; at != last && common > 0; ++at) {
    const std::string_view path = at->Path().substr(0, common);
    common = static_cast<std::size_t>(std::mismatch(path.begin(), path.end(), one.begin()).first - path.begin());
  }
  return common;
}

// Sorts [first, last) by `column` through the row comparer.
template <typename It>
void SortByColumn(It first, It last, SortColumn column, bool descending) {
  switch (column) {  // no default: a column not handled here is a warning
    case SortColumn::kName:
      SortUnlessSorted(first, last, PathLess{.skip = CommonStart(first, last), .descending = descending});
      return;
    case SortColumn::kSize:
      SortUnlessSorted(first, last, RowLess<SortColumn::kSize>{.descending = descending});
      return;
    case SortColumn::kModified:
      SortUnlessSorted(first, last, RowLess<SortColumn::kModified>{.descending = descending});
      return;
  }
}

struct RankLess {
  bool descending;
  bool operator()(const ResultRow& a, const ResultRow& b) const {
    // Rows with equal paths have distinct ranks; their order is free anyway.
    return descending ? b.nameRank < a.nameRank : a.nameRank < b.nameRank;
  }
};

// Whether the rows' paths rise in memory but at one row in 64 or fewer: a
// pass of pointer comparisons, against a sort's twenty.
bool MostlyInStoreOrder(const std::vector<ResultRow>& rows) {
  std::size_t falls = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) falls += rows[i].path < rows[i - 1].path ? 1 : 0;
  return falls * 64 <= rows.size();
}

void SetRanks(std::vector<ResultRow>& rows, bool descending, bool& ranked) {
  ranked = false;
  if (rows.size() > kRankLimit) return;
  const auto count = static_cast<std::uint32_t>(rows.size());
  for (std::uint32_t i = 0; i < count; ++i) rows[i].nameRank = descending ? count - 1 - i : i;
  ranked = true;
}

}  // namespace

// Aligned to a cache line, so that its loop (a path sort's hot spot) keeps
// its place whatever code comes before it: moved 16 bytes by code added
// above it, a million-row path sort ran a tenth slower (bench/sort_bench).
[[gnu::aligned(64)]] int ComparePaths(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  // Paths share long folder prefixes: skip them a word at a time.
  for (; i + 8 <= common; i += 8) {
    const std::uint64_t wa = LoadWord(a.data() + i);
    const std::uint64_t wb = LoadWord(b.data() + i);
    if (wa == wb) continue;
    std::uint64_t fa = AsciiUpper(wa);
    std::uint64_t fb = AsciiUpper(wb);
    if (fa == fb) continue;
    if constexpr (std::endian::native == std::endian::little) {
      fa = __builtin_bswap64(fa);
      fb = __builtin_bswap64(fb);
    }
    return fa < fb ? -1 : 1;
  }
  for (; i < common; ++i) {
    const int ca = AsciiUpper(static_cast<unsigned char>(a[i]));
    const int cb = AsciiUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareSizes(std::uint64_t a, std::uint64_t b) {
  if (a < kExactKeysBelow && b < kExactKeysBelow) return a < b ? -1 : (a > b ? 1 : 0);
  return CompareKeys(SortKeyValue(a), SortKeyValue(b));
}

int CompareRows(const ResultRow& a, const ResultRow& b, SortColumn column, bool descending) {
  int result = 0;
  switch (column) {  // no default: a column not handled here is a warning
    case SortColumn::kName:
      result = ComparePaths(a.Path(), b.Path());
      break;
    case SortColumn::kSize:
      result = CompareSizes(a.bytes, b.bytes);
      break;
    case SortColumn::kModified:
      result = CompareModified(a, b);
      break;
  }
  return descending ? -result : result;
}

void SortRows(std::vector<ResultRow>& rows, SortColumn column, bool descending, bool& ranked) {
  if (column == SortColumn::kName && ranked) {
    SortUnlessSorted(rows.begin(), rows.end(), RankLess{.descending = descending});
    return;
  }
  if (column == SortColumn::kName) {
    // Comparing paths reads them at random; from store order (the order the
    // walk found them, each folder's files together) the sort's later,
    // smaller partitions stay in cache. Rows as a search hands them over are
    // in that order already, but for a few seams between blocks.
    if (!MostlyInStoreOrder(rows))
      SortUnlessSorted(rows.begin(), rows.end(), [](const ResultRow& a, const ResultRow& b) { return a.path < b.path; });
    SortByColumn(rows.begin(), rows.end(), column, descending);
    SetRanks(rows, descending, ranked);
    return;
  }
  SortByColumn(rows.begin(), rows.end(), column, descending);
}

SortedCopy SortCopy(const std::vector<ResultRow>& rows, SortColumn column, bool descending, bool ranked) {
  SortedCopy copy;
  copy.descending = descending;
  copy.rows = rows;
  // Each row remembers where it came from through its rank field while sorting.
  std::vector<std::uint32_t> ranks(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ranks[i] = copy.rows[i].nameRank;
    copy.rows[i].nameRank = static_cast<std::uint32_t>(i);
  }
  auto byRank = [&](const ResultRow& a, const ResultRow& b) {
    return descending ? ranks[b.nameRank] < ranks[a.nameRank] : ranks[a.nameRank] < ranks[b.nameRank];
  };
  if (column == SortColumn::kName && ranked) {
    SortUnlessSorted(copy.rows.begin(), copy.rows.end(), byRank);
  } else {
    SortByColumn(copy.rows.begin(), copy.rows.end(), column, descending);
  }
  copy.from.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    copy.from[i] = copy.rows[i].nameRank;
    copy.rows[i].nameRank = ranks[copy.from[i]];
  }
  copy.ranked = ranked;
  if (column == SortColumn::kName) SetRanks(copy.rows, descending, copy.ranked);
  return copy;
}

}  // namespace quillfen
