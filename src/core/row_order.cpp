#include "core/row_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <span>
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

// Rows of one folder next to each other, as a walk hands them over, and
// their folder's path.
struct FolderRun {
  const ResultRow* first;
  const ResultRow* last;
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

// Where each row of `rows` goes for ascending path order, for rows that
// come folder by folder: `from[i]` is the index of the row that belongs at
// i. Each folder's rows are sorted by name (a few dozen pointers in cache,
// not a million rows read at random), the folders by path, and the rows
// are then laid out as a walk of that folder tree would meet them: a
// folder's rows, with each subfolder's whole tree where its name ("name/")
// falls among them, since every path in it begins alike. Rows with equal
// paths keep their order. False, with `from` untouched, when the rows come
// in too many runs of a folder for it to pay.
bool LayOutByFolders(std::span<const ResultRow> rows, std::vector<std::uint32_t>& from) {
  std::vector<FolderRun> runs;
  const std::size_t count = rows.size();
  for (const ResultRow& row : rows) {
    const std::string_view folder = row.Path().substr(0, FolderLength(row));
    if (!runs.empty() && runs.back().folder == folder) {
      ++runs.back().last;
    } else {
      runs.push_back({.first = &row, .last = &row + 1, .folder = folder});
    }
  }
  // Runs of four rows or more only: below that, a plain sort is cheaper.
  if (runs.size() * 4 > count) return false;
  // Runs of one folder stay in the order they came in.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const FolderRun& a, const FolderRun& b) { return ComparePaths(a.folder, b.folder) < 0; });

  // A folder's pointers, its runs' one after another (a folder may come in
  // several runs: two masks listed its files, or its path differs in case
  // from another's); then each folder's sorted by name.
  std::vector<const ResultRow*> order;
  order.reserve(count);
  std::vector<FolderRows> folders;
  for (std::size_t r = 0; r < runs.size();) {
    std::size_t last = r + 1;
    while (last < runs.size() && ComparePaths(runs[last].folder, runs[r].folder) == 0) ++last;
    const std::size_t start = order.size();
    for (std::size_t k = r; k < last; ++k) {
      for (const ResultRow* row = runs[k].first; row != runs[k].last; ++row) order.push_back(row);
    }
    folders.push_back(
        {.folder = runs[r].folder, .first = order.data() + start, .last = order.data() + order.size()});
    r = last;
  }
  runs = {};
  SortEachFolder(folders, count, SortThreads());

  // The walk of the tree, without recursion (trees are deep): the folders
  // open on the way down to the next one, each with its rows not yet laid
  // out. A folder holding no row has no level: its subfolders' trees come in
  // their order all the same.
  struct Level {
    std::string_view path;  // ends with '/', or empty above every folder
    const ResultRow* const* next;
    const ResultRow* const* last;
  };
  from.clear();
  from.reserve(count);
  const auto place = [&](const ResultRow* row) { from.push_back(static_cast<std::uint32_t>(row - rows.data())); };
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
        place(*level.next++);
      levels.push_back({.path = below, .next = folders[f].first, .last = folders[f].last});
      ++f;
      continue;
    }
    for (; level.next != level.last; ++level.next) place(*level.next);
    levels.pop_back();
  }
  QUILLFEN_ASSERT(from.size() == count);
  return true;
}

// Moves each row of `rows` to where `from` says (the row at from[i] to i),
// in place, a cycle of the permutation at a time; `from` is used up.
void Permute(std::vector<ResultRow>& rows, std::vector<std::uint32_t>& from) {
  const auto count = static_cast<std::uint32_t>(rows.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (from[i] == i) continue;
    const ResultRow first = rows[i];
    std::uint32_t at = i;
    for (;;) {
      const std::uint32_t next = from[at];
      from[at] = at;  // done
      if (next == i) {
        rows[at] = first;
        break;
      }
      rows[at] = rows[next];
      at = next;
    }
  }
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
      SortUnlessSorted(rows.begin(), rows.end(),
                       [](const ResultRow& a, const ResultRow& b) { return a.path < b.path; });
    SortByColumn(rows.begin(), rows.end(), column, descending);
    SetRanks(rows, descending, ranked);
    return;
  }
  SortByColumn(rows.begin(), rows.end(), column, descending);
}

void PutInPathOrder(std::vector<ResultRow>& rows, bool& ranked) {
  std::vector<std::uint32_t> from;
  if (rows.size() <= std::numeric_limits<std::uint32_t>::max() && LayOutByFolders(rows, from)) {
    Permute(rows, from);
  } else {
    SortByColumn(rows.begin(), rows.end(), SortColumn::kName, false);
  }
  SetRanks(rows, false, ranked);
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
