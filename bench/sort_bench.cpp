// Sorting a million result rows, and what the rows cost in memory.
// Run: build/bench/quillfen_sort_bench (a Release or RelWithDebInfo build).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/removal_pass.h"
#include "core/result_list.h"

namespace quillfen {
namespace {

struct FoundFile {
  std::string path;
  std::uint64_t bytes;
  std::int64_t modified;  // seconds since 1970, spread over ten years
};

// Rows as a search delivers them: a deep project tree walked depth first,
// entries in directory (hash) order, one bucket per mask after another.
const std::vector<FoundFile>& SearchRows() {
  static const std::vector<FoundFile> rows = [] {
    constexpr std::size_t kRows = 1'000'000;
    const char* masks[] = {".bak", ".obj", ".tds", ".dsk", ".ilc", ".~cpp", ".cpp~"};
    const char* words[] = {"Core", "widgets", "Net", "storage", "render", "Audio", "parser", "util"};
    std::mt19937_64 rng(42);
    std::lognormal_distribution<double> size(9.0, 2.5);
    std::uniform_int_distribution<std::int64_t> time(1'500'000'000, 1'815'000'000);
    std::vector<std::vector<FoundFile>> buckets(std::size(masks));
    std::size_t made = 0;
    for (int project = 0; made < kRows; ++project) {
      const std::string projectDir = "/home/developer/workspace/Project" + std::to_string(project * 7919 % 1000);
      for (int module = 0; module < 8 && made < kRows; ++module) {
        for (int sub = 0; sub < 12 && made < kRows; ++sub) {
          const std::string dir = projectDir + "/src/" + words[(module + project) % 8] + "_module/" + words[sub % 8] +
                                  std::to_string(sub) + "/build";
          std::vector<std::string> names;
          for (int f = 0; f < 40; ++f) {
            names.push_back(std::string(words[(f * 3 + sub) % 8]) + "_component_" + std::to_string(f * 37 % 101));
          }
          std::shuffle(names.begin(), names.end(), rng);
          for (const std::string& name : names) {
            if (made == kRows) break;
            const std::size_t m = rng() % std::size(masks);
            buckets[m].push_back({.path = dir + "/" + name + masks[m],
                                  .bytes = static_cast<std::uint64_t>(size(rng)),
                                  .modified = time(rng)});
            ++made;
          }
        }
      }
    }
    std::vector<FoundFile> all;
    for (auto& bucket : buckets) all.insert(all.end(), bucket.begin(), bucket.end());
    return all;
  }();
  return rows;
}

// The rows handed to the list as a search hands them over, not yet sorted.
void Fill(ResultList& list) {
  ResultRows rows;
  rows.rows.reserve(SearchRows().size());
  for (const FoundFile& f : SearchRows()) {
    rows.rows.push_back(StoreRow(rows.paths, {.facts = {.bytes = f.bytes, .modified = f.modified}}, f.path));
  }
  list.Clear();
  list.Adopt(std::move(rows));
}

// A header click as the controller makes it.
// The column a benchmark's argument names, and another one.
SortColumn ColumnOf(std::int64_t argument) {
  return argument == 0 ? SortColumn::kName : (argument == 1 ? SortColumn::kSize : SortColumn::kModified);
}
SortColumn Other(SortColumn column) { return column == SortColumn::kName ? SortColumn::kSize : SortColumn::kName; }

void ColumnClick(ResultList& list, SortColumn column) { list.Sort(list.ClickColumn(column)); }

void ReportMemory(benchmark::State& state, const ResultList& list) {
  double pathBytes = 0;
  for (std::size_t i = 0; i < list.size(); ++i) pathBytes += static_cast<double>(list.Path(i).size());
  const double rows = static_cast<double>(list.size());
  state.counters["rows"] = rows;
  state.counters["path_bytes_per_row"] = pathBytes / rows;
  state.counters["held_bytes_per_row"] = static_cast<double>(list.HeldBytes()) / rows;
}

// The end of a search: the rows sorted ascending by the sort column.
void BM_EndOfSearchSort(benchmark::State& state) {
  ResultList list;
  list.SetSortColumn(ColumnOf(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    list.Sort(false);
  }
  ReportMemory(state, list);
}
BENCHMARK(BM_EndOfSearchSort)
    ->ArgName("column")
    ->Arg(0)  // name
    ->Arg(1)  // size
    ->Arg(2)  // modified
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A header click on the other column right after a search that ended sorted
// by the first one: the first path sort of these rows has to compare paths.
void BM_HeaderClickAfterSearch(benchmark::State& state) {
  ResultList list;
  const SortColumn column = ColumnOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    list.SetSortColumn(Other(column));
    Fill(list);
    list.Sort(false);
    list.SetSortDirection(-1);  // this click sorts descending
    state.ResumeTiming();
    ColumnClick(list, column);
  }
}
BENCHMARK(BM_HeaderClickAfterSearch)
    ->ArgName("column")
    ->Arg(0)  // name
    ->Arg(1)  // size
    ->Arg(2)  // modified
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Later clicks between the columns: path sorts reuse the order found before.
void BM_HeaderClickLater(benchmark::State& state) {
  ResultList list;
  Fill(list);
  list.Sort(false);
  const SortColumn column = ColumnOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    list.SetSortColumn(Other(column));
    list.Sort(true);
    list.SetSortDirection(0);
    state.ResumeTiming();
    ColumnClick(list, column);
  }
}
BENCHMARK(BM_HeaderClickLater)
    ->ArgName("column")
    ->Arg(0)  // name
    ->Arg(1)  // size
    ->Arg(2)  // modified
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The list's share of a removal pass over 10^5 scattered selected rows; the
// file system is left out so that only the list's work is timed.
void BM_RemovalPassListWork(benchmark::State& state) {
  ResultList list;
  std::size_t removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    list.Sort(false);
    for (std::size_t i = 0; i < list.size(); i += 10) list.SetSelectedRange(i, i + 1, true);
    state.ResumeTiming();
    // What the controller does: the items, the pass, the rows gone in one step, the order back.
    const std::vector<RemovalItem> items = SelectedItems(list);
    RemovalOutcome outcome;
    RemoveItems(
        items, false, [](const RemovalItem&, bool) { return RemovalResult{}; }, nullptr, nullptr, outcome);
    DropRemoved(list, items, outcome.gone);
    list.Sort(false);
    removed = outcome.removed;
  }
  state.counters["removed"] = static_cast<double>(removed);
}
BENCHMARK(BM_RemovalPassListWork)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillfen

BENCHMARK_MAIN();
