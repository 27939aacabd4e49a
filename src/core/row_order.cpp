#include "core/row_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "core/debug_check.h"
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

// Where a row's folder ends in its path: past the last '/' before its name
// (a folder row's own trailing '/' belongs to its name).
std::size_t FolderLength(const ResultRow& row) {
  const std::string_view path = row.Path();
  const std::size_t end = !path.empty() && path.back() == '/' ? path.size() - 1 : path.size();
  const std::size_t slash = path.substr(0, end).rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Whether `a` begins with the first `length` bytes of `b` as ComparePaths
// sees them (ASCII case folded); `b` is at least that long.
bool StartsFolded(std::string_view a, std::string_view b, std::size_t length) {
  return a.size() >= length && ComparePaths(a.substr(0, length), b.substr(0, length)) == 0;
}

// Rows of one folder next to each other in `rows`, as a walk hands them
// over: [begin, end), and their folder's path.
struct FolderRun {
  std::size_t begin;
  std::size_t end;
  std::string_view folder;
};

// The rows of one folder (folders whose paths differ in case alone count as
// one), as a slice of the sort's pointers to rows.
struct FolderRows {
  std::string_view folder;  // ends with '/'
  const ResultRow** first;
  const ResultRow** last;
};

// Sorts each folder's pointers by the rows' names, on up to `threads`
// threads, each taking a share of the folders by their rows. Rows with
// equal paths keep their order: ties go by address, which is that order.
// Every thread is joined before this returns: nothing here throws but the
// start of a thread, whose share this thread then takes.
void SortEachFolder(const std::vector<FolderRows>& folders, std::size_t rowCount, unsigned threads) {
  const auto sortShare = [&folders](std::size_t from, std::size_t to) {
    for (std::size_t f = from; f < to; ++f) {
      const std::size_t skip = folders[f].folder.size();
      std::sort(folders[f].first, folders[f].last, [skip](const ResultRow* a, const ResultRow* b) {
        const int result = ComparePaths(a->Path().substr(skip), b->Path().substr(skip));
        return result != 0 ? result < 0 : a < b;
      });
    }
  };
  if (rowCount < 2 * static_cast<std::size_t>(kRowsPerSortThread)) threads = 1;
  std::vector<std::thread> others;
  others.reserve(threads - 1);  // before any thread starts: no push below can throw
  std::size_t from = 0;
  std::size_t rowsBefore = 0;
  for (unsigned t = 1; t < threads; ++t) {
    const std::size_t target = rowCount * t / threads;
    std::size_t to = from;
    for (; to < folders.size() && rowsBefore < target; ++to)
      rowsBefore += static_cast<std::size_t>(folders[to].last - folders[to].first);
    try {
      others.emplace_back(sortShare, from, to);
    } catch (...) {  // no thread to be had (system_error, or no memory for its start)
      sortShare(from, to);
    }
    from = to;
  }
  sortShare(from, folders.size());
  for (std::thread& other : others) other.join();
}

// Ascending path order from the folders the rows lie in, for rows that come
// folder by folder: each folder's rows are sorted by name (a few dozen rows
// in cache, not a million read at random), the folders by path, and the
// rows are then laid out as a walk of that folder tree would meet them: a
// folder's rows, with each subfolder's whole tree where its name
// ("name/") falls among them, since every path in it begins alike.
// Rows with equal paths keep their order. False, with `rows` unchanged,
// when the rows come in too many pieces for it to pay.
bool SortByFolders(std::vector<ResultRow>& rows) {
  std::vector<FolderRun> runs;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string_view folder = rows[i].Path().substr(0, FolderLength(rows[i]));
    if (runs.empty() || runs.back().folder != folder) {
      if (!runs.empty()) runs.back().end = i;
      runs.push_back({.begin = i, .end = rows.size(), .folder = folder});
    }
  }
  // Rows in few pieces only: below four rows a piece, a plain sort is cheaper.
  if (runs.size() * 4 > rows.size()) return false;
  std::sort(runs.begin(), runs.end(), [](const FolderRun& a, const FolderRun& b) {
    const int result = ComparePaths(a.folder, b.folder);
    return result != 0 ? result < 0 : a.begin < b.begin;
  });

  // A folder's pointers, its runs' one after another (a folder may come in
  // several runs: two masks listed its files, or its path differs in case
  // from another's); then each folder's sorted by name.
  std::vector<const ResultRow*> order;
  order.reserve(rows.size());
  std::vector<FolderRows> folders;
  for (std::size_t r = 0; r < runs.size();) {
    std::size_t last = r + 1;
    while (last < runs.size() && ComparePaths(runs[last].folder, runs[r].folder) == 0) ++last;
    const std::size_t from = order.size();
    for (std::size_t k = r; k < last; ++k) {
      for (std::size_t i = runs[k].begin; i < runs[k].end; ++i) order.push_back(&rows[i]);
    }
    folders.push_back({.folder = runs[r].folder, .first = order.data() + from, .last = order.data() + order.size()});
    r = last;
  }
  SortEachFolder(folders, rows.size(), SortThreads());

  // The walk of the tree, without recursion (trees are deep): the folders
  // open on the way down to the next one, each with its rows not yet laid
  // out. A folder holding no row has no level: its subfolders' trees come in
  // their order all the same.
  struct Level {
    std::string_view path;  // ends with '/', or empty above every folder
    const ResultRow* const* next;
    const ResultRow* const* last;
  };
  std::vector<ResultRow> out;
  out.reserve(rows.size());
  std::vector<Level> levels{{.path = {}, .next = nullptr, .last = nullptr}};
  std::size_t f = 0;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (f < folders.size() && StartsFolded(folders[f].folder, level.path, level.path.size())) {
      // The next folder lies below this level: the rows of this level whose
      // names come before the subfolder leading to it go first ("a" and
      // "a.b" before "a/", "a0" after it; a folder row "a/" before what it holds).
      const std::string_view below = folders[f].folder;
      const std::size_t end = below.find('/', level.path.size()) + 1;
      const std::string_view step = below.substr(level.path.size(), end - level.path.size());
      while (level.next != level.last && ComparePaths((*level.next)->Path().substr(level.path.size()), step) <= 0)
        out.push_back(**level.next++);
      levels.push_back({.path = below, .next = folders[f].first, .last = folders[f].last});
      ++f;
      continue;
    }
    for (; level.next != level.last; ++level.next) out.push_back(**level.next);
    levels.pop_back();
  }
  QUILLFEN_ASSERT(out.size() == rows.size());
  rows.swap(out);
  return true;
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
      result = CompareSizes(a.facts.bytes, b.facts.bytes);
      break;
    case SortColumn::kModified:
      result = a.facts.modified < b.facts.modified ? -1 : (a.facts.modified > b.facts.modified ? 1 : 0);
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
      SortUnlessSorted(rows.begin(), rows.end(),
                       [](const ResultRow& a, const ResultRow& b) { return a.path < b.path; });
    if (descending || !SortByFolders(rows)) SortByColumn(rows.begin(), rows.end(), column, descending);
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
