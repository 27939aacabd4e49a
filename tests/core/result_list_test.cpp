#include "core/result_list.h"
#include "core/removal_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/size_text.h"
#include "list_fixture.h"

namespace quillfen {
namespace {

using testing::Flags;
using testing::ListedFile;
using testing::Paths;
using testing::SelectPaths;

int Sign(int v) { return (v > 0) - (v < 0); }

// The ordering written out byte by byte, to hold the word-at-a-time version to.
int ReferenceComparePaths(const std::string& a, const std::string& b) {
  auto fold = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? u - 0x20 : u;
  };
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TEST(ComparePaths, Table) {
  struct Case {
    std::string a, b;
    int expected;
  };
  const std::vector<Case> cases = {
      {"/a/b.bak", "/a/Z.bak", -1},       // letters folded: B < Z
      {"/a/B.BAK", "/a/b.bak", 0},        // same path in other case
      {"/dir/x", "/dira/x", -1},          // '/' lies below every letter
      {"C:\\dira\\x", "C:\\dir\\x", -1},  // a backslash lies above them
      {"/a/aZb", "/a/a_b", -1},           // '_' sorts after every letter...
      {"/a/azb", "/a/a_b", -1},           // ...also after a lower-case one
      {"/a/a@", "/a/aa", -1},             // '@' is just below 'A'
      {"/a/a{", "/a/az", 1},              // '{' is not folded and above 'Z'
      {"/a/z~", "/a/z\xE4\xB8\xAD", -1},  // bytes from 0x80 after all ASCII
      {"/a/\x80", "/a/\xFF", -1},         // compared unsigned
      {"/a/\xC1", "/a/\xE1", -1},         // no folding outside ASCII
      {"/a/\xA4q", "/a/\xA4Q", 0},        // a trail byte a-z folds like a letter
      {"/a/b", "/a/b.bak", -1},           // a prefix first
      {"", "/", -1},
      {"/same/path.obj", "/same/path.obj", 0},
      {"/home/user/projects/alpha/build/obj/x.obj", "/home/user/projects/alpha/build/OBJ/y.obj", -1},
      {"/home/user/projects/alpha/build/obj/y.obj", "/home/user/projects/alpha/build/OBJ/x.obj", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(ComparePaths(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(ComparePaths(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(ComparePaths, AgreesWithByteByByteOrderOnRandomPaths) {
  // Letters of both cases next to every folding boundary, and high bytes.
  const std::string alphabet = "aAzZ@[`{_/.\x80\xFF";
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int n = 0; n < 20000; ++n) {
    std::string a;
    for (int i = length(rng); i > 0; --i) a += alphabet[pick(rng)];
    std::string b = a.substr(0, std::min<std::size_t>(a.size(), static_cast<std::size_t>(length(rng))));
    for (int i = length(rng) % 6; i > 0; --i) b += alphabet[pick(rng)];
    ASSERT_EQ(Sign(ComparePaths(a, b)), ReferenceComparePaths(a, b)) << a << " vs " << b;
  }
}

TEST(CompareSizes, ComparesHiddenKeysNotSizeTexts) {
  EXPECT_EQ(FormatSize(std::uint64_t{1}).size, FormatSize(std::uint64_t{1023}).size);
  EXPECT_EQ(CompareSizes(1, 1023), -1);
  EXPECT_EQ(CompareSizes(1023, 1), 1);
  EXPECT_EQ(CompareSizes(4096, 4096), 0);
  EXPECT_EQ(CompareSizes(0, 1), -1);
  EXPECT_EQ(CompareSizes(std::uint64_t{5} << 30, (std::uint64_t{5} << 30) + 1), -1);
}

TEST(CompareSizes, HugeKeysCompareAsTheirFifteenDigitNumbers) {
  const std::uint64_t e15 = 1'000'000'000'000'000;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs = {
      {e15 - 1, e15},       {e15 + 1, e15 + 4},           {e15, 2 * e15},
      {e15 + 40, e15 + 60}, {UINT64_MAX - 1, UINT64_MAX}, {UINT64_MAX, e15}};
  for (const auto& [a, b] : pairs) {
    const double ka = SortKeyValue(a);
    const double kb = SortKeyValue(b);
    const int expected = ka < kb ? -1 : (ka > kb ? 1 : 0);
    EXPECT_EQ(CompareSizes(a, b), expected) << a << " vs " << b;
    EXPECT_EQ(CompareSizes(b, a), -expected) << b << " vs " << a;
  }
  EXPECT_EQ(CompareSizes(e15 + 1, e15 + 4), 0);  // both keys read 1E15
  EXPECT_EQ(CompareSizes(e15 - 1, e15), -1);     // still exact below 10^15
}

TEST(CompareRows, DescendingReverses) {
  PathStore paths;
  const auto row = [&](std::string_view path, std::uint64_t bytes, std::int64_t modified) {
    return StoreRow(paths, {.facts = {.bytes = bytes, .modified = modified}}, path);
  };
  const ResultRow a = row("/a", 9, 100);
  const ResultRow b = row("/b", 1, 200);
  const ResultRow upperA = row("/A", 9, 100);
  const ResultRow unknown = row("/c", 1, kUnknownModified);
  for (const bool descending : {false, true}) {
    const int sign = descending ? -1 : 1;
    EXPECT_EQ(Sign(CompareRows(a, b, SortColumn::kName, descending)), -sign) << descending;
    EXPECT_EQ(CompareRows(a, b, SortColumn::kSize, descending), sign) << descending;
    EXPECT_EQ(CompareRows(a, b, SortColumn::kModified, descending), -sign) << descending;
    EXPECT_EQ(CompareRows(unknown, a, SortColumn::kModified, descending), -sign) << descending;
    EXPECT_EQ(CompareRows(a, upperA, SortColumn::kName, descending), 0) << descending;
    EXPECT_EQ(CompareRows(a, upperA, SortColumn::kModified, descending), 0) << descending;
  }
}

class ResultListTest : public ::testing::Test {
 protected:
  void Fill(const std::vector<ListedFile>& rows) { testing::Fill(list, rows); }
  // A header click as the controller makes it with a short list.
  void ColumnClick(SortColumn column) { list.Sort(list.ClickColumn(column)); }
  ResultList list;
};

TEST_F(ResultListTest, HoldsRawPathsAndDerivesSizeTexts) {
  const std::string odd("/t/\xFF\x00z.bak", 10);
  Fill({{.path = "/t/a.bak", .bytes = 1025}, {.path = odd, .bytes = std::uint64_t{5} << 30}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Path(0), "/t/a.bak");
  EXPECT_EQ(list.Path(1), odd);
  EXPECT_EQ(list.SizeText(0), "2 KB");
  EXPECT_EQ(list.SizeText(1), "5 GB");
  EXPECT_EQ(list.Bytes(1), std::uint64_t{5} << 30);
  EXPECT_EQ(list.TotalBytes(), 1025 + (std::uint64_t{5} << 30));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.TotalBytes(), 0u);
  list.AppendSelected({{.path = "/t/c", .facts = {.bytes = 3}}});
  EXPECT_EQ(list.Path(0), "/t/c");
  EXPECT_TRUE(list.Selected(0));
}

TEST_F(ResultListTest, SortsByColumnAndDirection) {
  Fill({{.path = "/t/b", .bytes = 30}, {.path = "/t/C", .bytes = 10}, {.path = "/t/a", .bytes = 20}});
  list.Sort(false);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/C"}));
  list.Sort(true);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/C", "/t/b", "/t/a"}));
  list.SetSortColumn(SortColumn::kSize);
  list.Sort(false);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/C", "/t/a", "/t/b"}));
  list.Sort(true);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/a", "/t/C"}));
}

TEST_F(ResultListTest, SortsByModificationTimeWithUnknownTimesFirst) {
  list.AppendSelected({{.path = "/t/new", .facts = {.modified = 1'900'000'000}},
                       {.path = "/t/unknown", .facts = {}},
                       {.path = "/t/old", .facts = {.modified = -5}},
                       {.path = "/t/mid", .facts = {.modified = 1'000'000'000}}});
  list.SetSortColumn(SortColumn::kModified);
  list.Sort(false);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/unknown", "/t/old", "/t/mid", "/t/new"}));
  EXPECT_EQ(list.Facts(3).modified, 1'900'000'000);
  list.Sort(true);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/new", "/t/mid", "/t/old", "/t/unknown"}));
}

TEST_F(ResultListTest, ClicksAfterASearchStartAscendingAndAlternateAcrossColumns) {
  Fill({{.path = "/t/a", .bytes = 3}, {.path = "/t/b", .bytes = 1}, {.path = "/t/c", .bytes = 2}});
  list.SetSortDirection(1);  // what starting a search does
  struct Step {
    SortColumn column;
    std::int32_t direction;
    std::vector<std::string> order;
  };
  const std::vector<Step> steps = {
      {SortColumn::kName, -1, {"/t/a", "/t/b", "/t/c"}},  // ascending: no visible change
      {SortColumn::kName, 1, {"/t/c", "/t/b", "/t/a"}},   // then descending
      {SortColumn::kSize, -1, {"/t/b", "/t/c", "/t/a"}},  // the other column continues the alternation
      {SortColumn::kSize, 1, {"/t/a", "/t/c", "/t/b"}},  {SortColumn::kName, -1, {"/t/a", "/t/b", "/t/c"}},
  };
  for (const Step& step : steps) {
    ColumnClick(step.column);
    EXPECT_EQ(list.SortColumn(), step.column);
    EXPECT_EQ(list.SortDirection(), step.direction);
    EXPECT_EQ(list.SortedDescending(), step.direction == 1);
    EXPECT_EQ(Paths(list), step.order);
  }
}

TEST_F(ResultListTest, ClicksBeforeAnySearchStayAscendingAndChooseTheColumn) {
  EXPECT_EQ(list.SortColumn(), SortColumn::kName);
  EXPECT_EQ(list.SortDirection(), 0);
  EXPECT_FALSE(list.ClickColumn(SortColumn::kSize));
  EXPECT_FALSE(list.ClickColumn(SortColumn::kSize));
  EXPECT_EQ(list.SortDirection(), 0);
  EXPECT_EQ(list.SortColumn(), SortColumn::kSize);
  // A direction set to any value but 1 sorts ascending; only 1 is descending.
  for (const std::int32_t direction : {-2, 0, 2, -1}) {
    list.SetSortDirection(direction);
    EXPECT_EQ(list.ClickColumn(SortColumn::kName), -direction == 1) << direction;
  }
}

TEST_F(ResultListTest, SelectionTravelsWithItsRows) {
  Fill({{.path = "/t/d", .bytes = 1},
        {.path = "/t/b", .bytes = 4},
        {.path = "/t/a", .bytes = 3},
        {.path = "/t/c", .bytes = 2}});
  SelectPaths(list, {"/t/b", "/t/c"});
  auto selectedPaths = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list.Selected(i)) out.emplace_back(list.Path(i));
    }
    return out;
  };
  list.Sort(false);
  EXPECT_EQ(selectedPaths(), (std::vector<std::string>{"/t/b", "/t/c"}));
  list.SetSortColumn(SortColumn::kSize);
  list.Sort(true);
  EXPECT_EQ(selectedPaths(), (std::vector<std::string>{"/t/b", "/t/c"}));
  EXPECT_EQ(list.FirstSelected(), 0u);
  EXPECT_EQ(list.FirstSelected(1), 2u);
  EXPECT_EQ(list.FirstSelected(3), std::nullopt);
  EXPECT_EQ(list.SelectedCount(), 2u);
  EXPECT_EQ(list.SelectedBytes(), 6u);
  list.SelectAll();
  EXPECT_EQ(list.SelectedCount(), 4u);
  list.SelectNone();
  EXPECT_EQ(list.FirstSelected(), std::nullopt);
  list.SetSelectedRange(2, 99, true);  // clamped to the list
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, false, true, true}));
}

// The selection's totals, kept as ranges change, against a plain count over
// the rows. 200 rows make three whole blocks of 64 and a part of a fourth.
TEST_F(ResultListTest, SelectionTotalsEqualAPlainCountAfterEachChange) {
  std::vector<ListedFile> files;
  for (std::size_t i = 0; i < 200; ++i) {
    // Every seventh row a folder row.
    files.push_back(
        {.path = "/t/" + std::to_string(1000 + i) + (i % 7 == 3 ? "/" : ""), .bytes = (i * 7919) % 1000 + 1});
  }
  Fill(files);
  std::vector<bool> expected(files.size(), false);
  auto check = [&](const std::string& step) {
    std::size_t count = 0;
    std::size_t folders = 0;
    std::size_t selectedFolders = 0;
    std::uint64_t bytes = 0;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list.Selected(i), expected[i]) << step << " row " << i;
      folders += list.Path(i).ends_with('/');
      if (!list.Selected(i)) continue;
      ++count;
      selectedFolders += list.Path(i).ends_with('/');
      bytes += list.Bytes(i);
      if (!first) first = i;
    }
    EXPECT_EQ(list.SelectedCount(), count) << step;
    EXPECT_EQ(list.FolderCount(), folders) << step;
    EXPECT_EQ(list.SelectedFolders(), selectedFolders) << step;
    EXPECT_EQ(list.SelectedBytes(), bytes) << step;
    EXPECT_EQ(list.FirstSelected(), first) << step;
    // Runs of selected rows, as the view is shown them.
    std::size_t runs = 0;
    std::size_t runRows = 0;
    for (auto start = list.FirstSelected(); start; start = list.FirstSelected(list.Selection().RunEnd(*start))) {
      const std::size_t end = list.Selection().RunEnd(*start);
      ASSERT_TRUE(end == list.size() || !list.Selected(end)) << step;
      ++runs;
      runRows += end - *start;
    }
    EXPECT_EQ(runRows, count) << step;
    EXPECT_LE(runs, count) << step;
  };
  struct Change {
    const char* name;
    std::size_t first;
    std::size_t last;  // SIZE_MAX with first 1 or 0: select all or none
    bool selected;
  };
  constexpr std::size_t kAll = SIZE_MAX;
  const std::vector<Change> changes = {
      {"one row", 5, 6, true},
      {"the same row again", 5, 6, true},
      {"a range inside a block", 10, 20, true},
      {"a range over blocks, partly selected", 15, 150, true},
      {"a hole in a whole block", 70, 80, false},
      {"the whole block around the hole", 64, 128, true},
      {"the block emptied", 64, 128, false},
      {"past the end, clamped", 190, 400, true},
      {"an empty range", 30, 30, false},
      {"a reversed range", 40, 30, false},
      {"all", 1, kAll, true},
      {"a range out of all", 1, 199, false},
      {"the last row out", 199, 200, false},
      {"none", 0, kAll, false},
      {"the last part block alone", 192, 200, true},
      {"all again", 1, kAll, true},
  };
  for (const Change& change : changes) {
    if (change.last == kAll) {
      change.selected ? list.SelectAll() : list.SelectNone();
      std::fill(expected.begin(), expected.end(), change.selected);
    } else {
      list.SetSelectedRange(change.first, change.last, change.selected);
      for (std::size_t i = change.first; i < std::min(change.last, expected.size()); ++i) expected[i] = change.selected;
    }
    check(change.name);
  }

  // Random ranges, then the changes that rebuild the selection: a sort, a removal, an append.
  std::mt19937 rng(11);
  for (int step = 0; step < 300; ++step) {
    const std::size_t a = rng() % (list.size() + 1);
    const std::size_t b = a + rng() % (step % 3 == 0 ? 130 : 8);
    const bool selected = rng() % 2 == 0;
    list.SetSelectedRange(a, b, selected);
    for (std::size_t i = a; i < std::min(b, expected.size()); ++i) expected[i] = selected;
    check("random range " + std::to_string(step));
  }
  std::vector<std::string> selectedBefore;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (expected[i]) selectedBefore.emplace_back(list.Path(i));
  }
  list.SetSortColumn(SortColumn::kSize);
  list.Sort(true);
  std::vector<std::string> selectedAfter;
  for (std::size_t i = 0; i < list.size(); ++i) {
    expected[i] = std::find(selectedBefore.begin(), selectedBefore.end(), list.Path(i)) != selectedBefore.end();
    if (list.Selected(i)) selectedAfter.emplace_back(list.Path(i));
  }
  std::sort(selectedAfter.begin(), selectedAfter.end());
  EXPECT_EQ(selectedAfter, selectedBefore);  // the rows kept their selection through the sort
  check("sorted");
  list.RemoveRows({0, 63, 64, 150});
  for (const std::size_t gone : {150, 64, 63, 0}) expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(gone));
  check("removed");
  // A view's saved blocks put back the folders selected too.
  RowSelection::Saved saved;
  list.Selection().Save(0, list.size(), saved);
  list.SelectAll();
  list.RestoreSelection(saved);
  check("restored");
  list.AppendSelected({{.path = "/t/new", .facts = {.bytes = 77}}});
  expected.push_back(true);
  check("appended");
  EXPECT_EQ(list.TotalBytes(), [&] {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < list.size(); ++i) total += list.Bytes(i);
    return total;
  }());
}

// A view saves the blocks a range touches before changing them and later
// puts them back: the rows, the count and the bytes are those of before,
// whatever changed inside the saved span meanwhile, and a span grown by later
// ranges still restores the state of its first save.
TEST_F(ResultListTest, SavedBlocksPutBackTheRowsAndTheirTotals) {
  std::vector<ListedFile> files;
  for (std::size_t i = 0; i < 300; ++i)
    files.push_back({.path = "/t/" + std::to_string(1000 + i), .bytes = (i * 7919) % 1000 + 1});
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::size_t>> saved;  // ranges saved in turn, each then inverted
  };
  const std::vector<Case> cases = {
      {"one row", {{5, 6}}},
      {"inside one block", {{10, 60}}},
      {"across a block edge", {{60, 70}}},
      {"whole blocks", {{64, 192}}},
      {"the last part block", {{250, 300}}},
      {"past the end, clamped", {{290, 1000}}},
      {"grown downwards then upwards", {{100, 110}, {130, 200}, {3, 20}}},
      {"a later range far below", {{0, 1}, {280, 300}}},
      {"the same range twice", {{70, 140}, {70, 140}}},
      {"everything", {{0, 300}}},
      {"an empty range, then one", {{40, 40}, {41, 42}}},
  };
  for (const Case& c : cases) {
    Fill(files);
    for (std::size_t i = 0; i < list.size(); i += 3) list.SetSelectedRange(i, i + 2, true);
    std::vector<bool> before;
    for (std::size_t i = 0; i < list.size(); ++i) before.push_back(list.Selected(i));
    const std::size_t countBefore = list.SelectedCount();
    const std::uint64_t bytesBefore = list.SelectedBytes();
    RowSelection::Saved saved;
    for (const auto& [first, last] : c.saved) {
      list.Selection().Save(first, last, saved);
      for (std::size_t i = first; i < std::min(last, list.size()); ++i) {
        list.SetSelectedRange(i, i + 1, !list.Selected(i));
      }
    }
    list.RestoreSelection(saved);
    std::size_t count = 0;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list.Selected(i), before[i]) << c.name << " row " << i;
      if (list.Selected(i)) {
        ++count;
        bytes += list.Bytes(i);
      }
    }
    EXPECT_EQ(list.SelectedCount(), count) << c.name;
    EXPECT_EQ(list.SelectedBytes(), bytes) << c.name;
    EXPECT_EQ(count, countBefore) << c.name;
    EXPECT_EQ(bytes, bytesBefore) << c.name;
  }

  // A set saved before the list changed its length is stale: nothing changes.
  RowSelection::Saved stale;
  list.Selection().Save(0, 10, stale);
  list.SelectAll();
  list.AppendSelected({{.path = "/t/new", .facts = {.bytes = 7}}});
  list.SelectNone();
  list.RestoreSelection(stale);
  EXPECT_EQ(list.SelectedCount(), 0u);
  EXPECT_EQ(list.SelectedBytes(), 0u);
}

// A sort made off the window thread: the selection carried there is taken
// over with the order, including changes made to it before the carry.
TEST_F(ResultListTest, APreparedOrderKeepsEachSelectedRowSelected) {
  Fill({{.path = "/t/d", .bytes = 1},
        {.path = "/t/b", .bytes = 4},
        {.path = "/t/a", .bytes = 3},
        {.path = "/t/c", .bytes = 2}});
  SelectPaths(list, {"/t/d", "/t/a"});
  SortedCopy sorted = SortCopy(list.Rows(), SortColumn::kName, false, list.Ranked());
  RowSelection carried(sorted.rows, list.Selection(), sorted.from);
  list.TakeOrder(std::move(sorted), std::move(carried));
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/c", "/t/d"}));
  EXPECT_EQ(Flags(list), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(list.SelectedBytes(), 4u);
  // One made for another number of rows is stale and ignored.
  SortedCopy stale = SortCopy(list.Rows(), SortColumn::kSize, false, list.Ranked());
  RowSelection staleSelection(stale.rows, list.Selection(), stale.from);
  list.RemoveRows({1});
  list.TakeOrder(std::move(stale), std::move(staleSelection));
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/c", "/t/d"}));
  EXPECT_EQ(list.SelectedCount(), 2u);
}

TEST_F(ResultListTest, APreparedAppendJoinsTheListSelectedAndAStaleOneChangesNothing) {
  Fill({{.path = "/t/a", .bytes = 1}, {.path = "/t/b", .bytes = 2}});
  list.SetSelectedRange(1, 2, true);
  ResultList::Appended appended = list.PrepareAppend(
      {{.path = "/t/c", .facts = {.bytes = 3}}, {.path = "/t/d", .facts = {.bytes = 4}}}, list.Selection());
  ResultList::Discarded discarded;
  ASSERT_TRUE(list.TakeAppended(std::move(appended), discarded));
  EXPECT_EQ(discarded.rows.size(), 2u);  // the old rows, for the caller to free
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/c", "/t/d"}));
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, true, true, true}));
  EXPECT_EQ(list.SelectedBytes(), 9u);
  EXPECT_EQ(list.TotalBytes(), 10u);
  // The added paths outlive the appended set they came in.
  list.SetSortColumn(SortColumn::kName);
  list.Sort(true);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/d", "/t/c", "/t/b", "/t/a"}));
  // One made before the list changed is stale: nothing is added by it.
  ResultList::Appended stale = list.PrepareAppend({{.path = "/t/e", .facts = {.bytes = 5}}}, list.Selection());
  list.RemoveRows({0});
  EXPECT_FALSE(list.TakeAppended(std::move(stale), discarded));
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/c", "/t/b", "/t/a"}));
  EXPECT_EQ(list.SelectedCount(), 2u);
}

TEST_F(ResultListTest, AStaleSortedCopyIsIgnored) {
  Fill({{.path = "/t/b", .bytes = 1}, {.path = "/t/a", .bytes = 2}, {.path = "/t/c", .bytes = 3}});
  SortedCopy sorted = SortCopy(list.Rows(), SortColumn::kName, false, list.Ranked());
  list.RemoveRows({2});
  list.TakeOrder(std::move(sorted));
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/a"}));
}

TEST_F(ResultListTest, RemovingRowsKeepsTheRestAndTheirFlags) {
  Fill({{.path = "/t/a", .bytes = 1},
        {.path = "/t/b", .bytes = 2},
        {.path = "/t/c", .bytes = 3},
        {.path = "/t/d", .bytes = 4},
        {.path = "/t/e", .bytes = 5}});
  list.SetSelectedRange(3, 5, true);
  list.RemoveRows({0, 3});
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/c", "/t/e"}));
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(list.TotalBytes(), 10u);
  list.RemoveRows({0, 1, 2});
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.TotalBytes(), 0u);
}

// The list's totals count a folder row as a pass does (CountOf), over rows
// spread across blocks; select-all leaves a row known unremovable out, and
// the count of what a pass removes leaves it out however it was selected.
TEST(ResultListCount, FolderRowsCountTheirInsideAndSelectAllLeavesUnremovableRowsOut) {
  std::vector<ListedFile> files;
  for (int i = 0; i < 200; ++i) files.push_back({.path = "/r/" + std::to_string(1000 + i), .bytes = 1});
  files[70] = {.path = "/r/1070/", .bytes = 30};   // 5 files, 2 folders inside
  files[150] = {.path = "/r/1150/", .bytes = 40};  // a mount inside
  ResultRows rows = testing::MakeRows(files);
  rows.folders.Add(rows.rows[70].path, {.bytes = 30, .files = 5, .folders = 2});
  rows.folders.Add(rows.rows[150].path, {.bytes = 40, .files = 1, .folders = 0, .holdsMount = true});
  rows.folders.Seal();
  ResultList list;
  list.Adopt(std::move(rows));
  EXPECT_EQ(list.Count(), (RowCount{.files = 198 + 5 + 1, .folders = 3 + 1, .bytes = 198 + 70}));
  EXPECT_EQ(list.UnremovableRow(150), Unremovable::MountInside);
  EXPECT_EQ(list.UnremovableRow(70), Unremovable::No);

  list.SelectAll();
  EXPECT_FALSE(list.Selected(150));
  EXPECT_EQ(list.SelectedCount(), 199u);
  EXPECT_EQ(list.SelectedRowCount(), (RowCount{.files = 198 + 5, .folders = 3, .bytes = 198 + 30}));

  list.SelectEvery();
  EXPECT_TRUE(list.Selected(150));
  EXPECT_EQ(list.SelectedRowCount(true), (RowCount{.files = 198 + 5, .folders = 3, .bytes = 198 + 30}));
  list.SetSelectedRange(0, 100, false);
  EXPECT_EQ(list.SelectedRowCount(), (RowCount{.files = 99 + 1, .folders = 1, .bytes = 99 + 40}));
}

// A guarded row is never selected: not by select-all, not by a range (one
// within a block, or whole blocks, which the selection counts without
// reading rows), not one by one; only SelectEvery takes it, and then the
// count of what a pass removes, and the pass's items, leave it out. The
// totals count it apart.
TEST(ResultListGuards, AGuardedRowIsNeverSelectedButByEveryRow) {
  std::vector<ListedFile> files;
  for (int i = 0; i < 200; ++i) files.push_back({.path = "/r/" + std::to_string(1000 + i), .bytes = 1});
  files[3] = {.path = "/r/1003", .bytes = 100};    // a tracked file
  files[130] = {.path = "/r/1130/", .bytes = 50};  // a folder holding its own .git
  ResultRows rows = testing::MakeRows(files);
  rows.folders.Add(rows.rows[130].path, {.bytes = 50, .files = 4, .folders = 1});
  rows.folders.Seal();
  rows.rows[3].guarded = 1;
  rows.rows[130].guarded = 1;
  rows.guards.Add(rows.rows[3].path, Guard::Tracked);
  rows.guards.Add(rows.rows[130].path, Guard::OwnGit);
  rows.guards.Seal();
  ResultList list;
  list.Adopt(std::move(rows));
  EXPECT_EQ(list.GuardedCount(), 2u);
  EXPECT_EQ(list.GuardOf(3), Guard::Tracked);
  EXPECT_EQ(list.UnremovableRow(130), Unremovable::OwnGit);
  EXPECT_EQ(list.GuardOf(4), Guard::None);

  const std::size_t unguarded = 198;
  const auto check = [&](const char* how) {
    EXPECT_FALSE(list.Selected(3)) << how;
    EXPECT_FALSE(list.Selected(130)) << how;
    EXPECT_EQ(list.SelectedCount(), unguarded) << how;
    EXPECT_EQ(list.SelectedBytes(), unguarded) << how;
    EXPECT_EQ(list.SelectedFolders(), 0u) << how;
  };
  list.SelectAll();
  check("select-all");
  list.SelectNone();
  list.SetSelectedRange(0, 200, true);
  check("one range over every block");
  list.SelectNone();
  for (std::size_t i = 0; i < 200; ++i) list.SetSelectedRange(i, i + 1, true);
  check("row by row");
  list.SelectNone();
  list.SetSelectedRange(2, 5, true);
  EXPECT_EQ(list.SelectedCount(), 2u);
  EXPECT_EQ(list.SelectedBytes(), 2u);

  list.SelectEvery();
  EXPECT_TRUE(list.Selected(3));
  EXPECT_TRUE(list.Selected(130));
  EXPECT_EQ(list.SelectedRowCount(true), (RowCount{.files = unguarded, .folders = 0, .bytes = unguarded}));
  std::size_t refused = 0;
  for (const RemovalItem& item : SelectedItems(list)) refused += item.unremovable != Unremovable::No;
  EXPECT_EQ(refused, 2u);
  // A sort carries the guards with their rows.
  list.SetSortColumn(SortColumn::kSize);
  list.Sort(true);
  EXPECT_EQ(list.Path(0), "/r/1003");
  EXPECT_EQ(list.GuardOf(0), Guard::Tracked);
  list.SelectNone();
  list.SelectAll();
  EXPECT_FALSE(list.Selected(0));
  EXPECT_EQ(list.SelectedCount(), unguarded);
}

// What removing rows frees, counted afresh as the list once counted it on
// every change: each linked row counted adds its files' blocks (a repeated
// row again); a file's links count once per distinct row path, and its
// blocks are freed when its links among the rows reach all its links.
std::uint64_t WalkedShortfall(const ResultList& list,
                              const std::unordered_map<const char*, std::vector<LinkedFile>>& links,
                              bool selectedOnly, bool removable) {
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::uint64_t, const LinkedFile*>> met;
  std::set<const char*> pathsMet;
  std::uint64_t linkedDisk = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ResultRow& row = list.Rows()[i];
    if (!row.linked || (selectedOnly && !list.Selected(i))) continue;
    if (removable && list.UnremovableRow(i) != Unremovable::No) continue;
    const bool first = pathsMet.insert(row.path).second;
    const auto found = links.find(row.path);
    if (found == links.end()) continue;
    for (const LinkedFile& file : found->second) {
      linkedDisk += file.disk;
      if (!first) continue;
      auto& [inside, seen] = met[{file.identity.device, file.identity.inode}];
      inside += file.inside;
      seen = &file;
    }
  }
  std::uint64_t freed = 0;
  for (const auto& [identity, at] : met) {
    if (at.first >= at.second->links) freed += at.second->disk;
  }
  return linkedDisk - freed;
}

// What the selection frees, kept as rows enter and leave it, is what a walk
// of the selected rows finds, after every kind of change, over many random
// ones: rows of files whose links all lie in the list and of files linked
// from outside it, on two file systems with the same inode numbers, folder
// rows holding several such files, rows repeated (two masks' rows of one
// file share its path), rows without entries, a folder row holding a mount
// and guarded rows (counted by the selection, not by what a pass removes).
TEST(ResultListLinks, WhatTheSelectionFreesIsWhatAWalkOfItFinds) {
  std::mt19937 rng(20270105);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // 60 files: links 2 to 4; blocks a multiple of 4096.
  std::vector<LinkedFile> files;
  for (std::uint64_t f = 0; f < 60; ++f) {
    files.push_back({.identity = {.device = 1 + f % 2, .inode = 100 + f / 2},
                     .disk = 4096 * (1 + f % 5),
                     .links = 2 + f % 3,
                     .inside = 1});
  }
  ResultRows rows;
  std::unordered_map<const char*, std::vector<LinkedFile>> links;
  const auto addRow = [&](const std::string& path, std::vector<LinkedFile> held, std::uint64_t ownDisk,
                          bool linkedWithout = false) {
    const bool folder = path.ends_with('/');
    std::uint64_t disk = ownDisk;
    for (const LinkedFile& file : held) disk += file.disk;
    const ResultRow& row = rows.rows.emplace_back(
        StoreRow(rows.paths,
                 {.facts = {.bytes = disk / 2, .identity = {.device = 9, .inode = rows.rows.size() + 1}, .disk = disk},
                  .folder = folder,
                  .linked = !held.empty() || linkedWithout},
                 path));
    if (folder) rows.folders.Add(row.path, {.bytes = disk / 2, .disk = disk, .files = held.size() + 1});
    for (const LinkedFile& file : held) rows.links.Add(row.path, file);
    if (!held.empty()) links[row.path] = std::move(held);
  };
  for (std::size_t i = 0; i < 260; ++i) {
    const std::string name = "/r/" + std::to_string(1000 + i);
    switch (i % 6) {
      case 0:
        addRow(name, {}, 512 * (1 + i % 7));  // an ordinary row
        break;
      case 1:
      case 2:
      case 3:
        addRow(name + ".o", {files[pick(files.size())]}, 0);  // a link of one file
        break;
      case 4: {  // a folder row holding some links of a few files
        std::vector<LinkedFile> held;
        for (std::size_t k = 1 + pick(3); k > 0; --k) {
          LinkedFile file = files[pick(files.size())];
          file.inside = 1 + pick(file.links);
          held.push_back(file);
        }
        addRow(name + "/", held, 4096);
        break;
      }
      default:
        addRow(name + ".x", {}, 1024, i % 12 == 5);  // every other one linked, without entries
    }
  }
  // Rows of one file listed by two masks: the same path.
  for (std::size_t k = 0; k < 30; ++k) rows.rows.push_back(rows.rows[pick(260)]);
  rows.mayRepeat = true;
  // A folder row holding a mount, and guarded rows.
  rows.folders.Seal();
  for (const std::size_t at : {4, 16, 40}) {
    rows.folders.Replace(rows.rows[at].path, {.bytes = 1, .files = 1, .holdsMount = true});
  }
  for (const std::size_t at : {1, 8, 10, 22, 70, 100}) {
    rows.rows[at].guarded = 1;
    rows.guards.Add(rows.rows[at].path, Guard::Tracked);
  }
  rows.guards.Seal();
  rows.links.Seal();
  std::shuffle(rows.rows.begin(), rows.rows.end(), rng);
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    // Guarded copies of a repeated row are guarded too: they are the same file.
    if (rows.guards.Find(rows.rows[i].path) != Guard::None) rows.rows[i].guarded = 1;
  }

  ResultList list;
  // Made without the LinkTable, the empty selection is made again with it.
  RowSelection none(rows.rows);
  list.Adopt(std::move(rows), std::move(none));
  const auto check = [&](const std::string& step) {
    ASSERT_EQ(list.Count().freed, list.Count().disk - WalkedShortfall(list, links, false, false)) << step;
    for (const bool removable : {false, true}) {
      const RowCount selected = list.SelectedRowCount(removable);
      ASSERT_EQ(selected.freed, selected.disk - WalkedShortfall(list, links, true, removable))
          << step << (removable ? ", removable" : "");
    }
  };
  check("adopted");
  EXPECT_LT(list.Count().freed, list.Count().disk);  // some files are linked from outside
  RowSelection::Saved saved;
  for (int step = 0; step < 1500; ++step) {
    const std::size_t n = list.size();
    const std::size_t first = pick(n);
    const std::size_t last = first + 1 + (pick(4) == 0 ? pick(n) : pick(3));  // rows, or blocks
    std::string what;
    switch (pick(12)) {
      case 0:
        list.SelectAll();
        what = "select all";
        break;
      case 1:
        list.SelectNone();
        what = "select none";
        break;
      case 2:
        list.SelectEvery();
        what = "select every row";
        break;
      case 3:
        list.Selection().Save(first, last, saved);
        what = "saved";
        break;
      case 4:
        list.RestoreSelection(saved);
        what = "restored";
        break;
      case 5: {
        list.SetSortColumn(pick(2) == 0 ? SortColumn::kSize : SortColumn::kName);
        list.Sort(pick(2) == 0);  // in place when nothing is selected
        what = "sorted";
        break;
      }
      case 6: {
        // A sort's end, with a change made meanwhile replayed on the carried selection.
        SortedCopy sorted = SortCopy(list.Rows(), SortColumn::kSize, pick(2) == 0, list.Ranked());
        RowSelection carried(sorted.rows, list.Selection(), sorted.from);
        carried.SetRange(sorted.rows, first, last, pick(2) == 0);
        list.TakeOrder(std::move(sorted), std::move(carried));
        what = "sorted, a change replayed";
        break;
      }
      case 7:
        if (n > 200) list.RemoveRows({first});
        what = "row removed";
        break;
      case 8: {
        // Rows put back by an undo: an ordinary one, or with the links they
        // held, of files the list's rows hold too (the same entries).
        const std::string path = "/r/back" + std::to_string(step);
        std::vector<LinkedFile> held;
        const std::size_t kind = pick(3);
        for (std::size_t k = kind == 0 ? 0 : kind == 1 ? 1 : 1 + pick(3); k > 0; --k) {
          LinkedFile file = files[pick(files.size())];
          if (kind == 2) file.inside = 1 + pick(file.links);
          held.push_back(file);
        }
        const FolderContents contents{.bytes = 1, .files = held.size() + 1};
        std::uint64_t disk = 512;
        for (const LinkedFile& file : held) disk += file.disk;
        list.AppendSelected({{.path = kind == 2 ? path + "/" : path,
                              .facts = {.bytes = 1, .disk = disk},
                              .folder = kind == 2 ? &contents : nullptr,
                              .links = held}});
        if (!held.empty()) links[list.Rows().back().path] = std::move(held);
        what = kind == 0 ? "row appended" : kind == 1 ? "linked row appended" : "linked folder row appended";
        break;
      }
      default: {
        const bool selected = pick(2) == 0;
        list.SetSelectedRange(first, last, selected);
        what = selected ? "range selected" : "range cleared";
      }
    }
    check("step " + std::to_string(step) + ": " + what);
  }
}

TEST_F(ResultListTest, RepeatedSortsStayInPathOrderThroughAppendsAndRemovals) {
  // Path sorts after the first may reuse what earlier ones found; appends and
  // removals between them must not leave a wrong order behind.
  std::mt19937 rng(7);
  const std::string alphabet = "aAbB_/z.";
  auto randomPath = [&] {
    std::string p = "/t/";
    for (int i = static_cast<int>(rng() % 6); i >= 0; --i) p += alphabet[rng() % alphabet.size()];
    return p;
  };
  std::vector<ListedFile> files;
  for (int i = 0; i < 200; ++i) files.push_back({.path = randomPath(), .bytes = rng() % 5});
  Fill(files);
  for (int step = 0; step < 300; ++step) {
    switch (rng() % 5) {
      case 0: {
        const std::string path = randomPath();
        list.AppendSelected({{.path = path, .facts = {.bytes = rng() % 5}}});
        break;
      }
      case 1:
        if (!list.empty()) list.RemoveRows({rng() % list.size()});
        break;
      case 2:
        ColumnClick(SortColumn::kSize);
        break;
      default: {
        list.SetSortColumn(SortColumn::kName);
        const bool descending = rng() % 2 == 1;
        list.Sort(descending);
        for (std::size_t i = 1; i < list.size(); ++i) {
          const int compared = ComparePaths(list.Path(i - 1), list.Path(i));
          ASSERT_TRUE(descending ? compared >= 0 : compared <= 0) << "step " << step << " row " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillfen
