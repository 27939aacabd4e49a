#include "core/result_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/size_text.h"

namespace quillfen {
namespace {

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

std::vector<std::string> Paths(const ResultList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.Path(i));
  return out;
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

TEST(CompareRows, OnlyOrderOneReverses) {
  for (int order : {-1, 0, 2, 1}) {
    const int sign = order == 1 ? -1 : 1;
    EXPECT_EQ(Sign(CompareRows("/a", 9, "/b", 1, kNameColumn, order)), -sign) << order;
    EXPECT_EQ(CompareRows("/a", 9, "/b", 1, kSizeColumn, order), sign) << order;
    EXPECT_EQ(CompareRows("/a", 9, "/A", 9, kNameColumn, order), 0) << order;
  }
}

class ResultListTest : public ::testing::Test {
 protected:
  void Fill(std::initializer_list<std::pair<std::string, std::uint64_t>> rows) {
    for (const auto& [path, bytes] : rows) list.Append(path, bytes);
  }
  ResultList list;
};

TEST_F(ResultListTest, HoldsRawPathsAndDerivesSizeTexts) {
  const std::string odd("/t/\xFF\x00z.bak", 10);
  Fill({{"/t/a.bak", 1025}, {odd, std::uint64_t{5} << 30}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Path(0), "/t/a.bak");
  EXPECT_EQ(list.Path(1), odd);
  EXPECT_EQ(list.SizeText(0), "2 KB");
  EXPECT_EQ(list.SizeText(1), "5 GB");
  EXPECT_EQ(list.Bytes(1), std::uint64_t{5} << 30);
  list.Clear();
  EXPECT_TRUE(list.empty());
  list.Append("/t/c", 3);
  EXPECT_EQ(list.Path(0), "/t/c");
}

TEST_F(ResultListTest, SortsByTagAndDirection) {
  Fill({{"/t/b", 30}, {"/t/C", 10}, {"/t/a", 20}});
  list.Sort(0);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/C"}));
  list.Sort(1);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/C", "/t/b", "/t/a"}));
  list.SetSortColumn(kSizeColumn);
  list.Sort(-1);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/C", "/t/a", "/t/b"}));
  list.Sort(1);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/a", "/t/C"}));
}

TEST_F(ResultListTest, ClicksAfterASearchStartAscendingAndAlternateAcrossColumns) {
  Fill({{"/t/b", 1}, {"/t/a", 3}, {"/t/c", 2}});
  list.SetSortDirection(1);  // what starting a search does
  struct Step {
    int column;
    std::int32_t direction;
    std::vector<std::string> order;
  };
  const std::vector<Step> steps = {
      {0, -1, {"/t/a", "/t/b", "/t/c"}},  // ascending: no visible change
      {0, 1, {"/t/c", "/t/b", "/t/a"}},   // then descending
      {1, -1, {"/t/b", "/t/c", "/t/a"}},  // the other column continues the alternation
      {1, 1, {"/t/a", "/t/c", "/t/b"}},  {0, -1, {"/t/a", "/t/b", "/t/c"}},
  };
  for (const Step& step : steps) {
    list.ColumnClick(step.column);
    EXPECT_EQ(list.SortColumn(), step.column);
    EXPECT_EQ(list.SortDirection(), step.direction);
    EXPECT_EQ(Paths(list), step.order);
  }
}

TEST_F(ResultListTest, ClicksBeforeAnySearchStayAscendingAndChooseTheColumn) {
  EXPECT_EQ(list.SortColumn(), kNameColumn);
  EXPECT_EQ(list.SortDirection(), 0);
  list.ColumnClick(1);
  list.ColumnClick(1);
  EXPECT_EQ(list.SortDirection(), 0);
  EXPECT_EQ(list.SortColumn(), kSizeColumn);
  // The next search ends sorted by size, ascending; its direction reset keeps the tag.
  list.Clear();
  list.SetSortDirection(1);
  list.BeginUpdate();
  Fill({{"/t/a", 3}, {"/t/b", 1}, {"/t/c", 2}});
  list.EndUpdate();
  EXPECT_EQ(list.SortColumn(), kSizeColumn);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/c", "/t/a"}));
}

TEST_F(ResultListTest, OnlyTheOutermostEndUpdateSortsAscending) {
  list.SetSortDirection(1);
  list.BeginUpdate();
  list.BeginUpdate();
  Fill({{"/t/c", 1}, {"/t/a", 2}, {"/t/b", 3}});
  list.EndUpdate();
  EXPECT_TRUE(list.InUpdate());
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/c", "/t/a", "/t/b"}));
  list.EndUpdate();
  EXPECT_FALSE(list.InUpdate());
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/c"}));
  EXPECT_EQ(list.SortDirection(), 1);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_FALSE(list.InUpdate());
}

TEST_F(ResultListTest, AClickDuringABulkUpdateSortsRowsSoFarAndTheEndSortsAll) {
  list.BeginUpdate();
  Fill({{"/t/b", 1}, {"/t/a", 2}});
  list.SetSortDirection(1);
  list.ColumnClick(0);  // -1: ascending
  list.ColumnClick(0);  // 1: descending
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/a"}));
  Fill({{"/t/c", 3}});
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/a", "/t/c"}));
  list.EndUpdate();
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/a", "/t/b", "/t/c"}));
}

TEST_F(ResultListTest, SelectionTravelsWithItsRows) {
  Fill({{"/t/d", 1}, {"/t/b", 4}, {"/t/a", 3}, {"/t/c", 2}});
  list.SetSelected(1, true);  // /t/b
  list.SetSelected(3, true);  // /t/c
  auto selectedPaths = [&] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list.Selected(i)) out.emplace_back(list.Path(i));
    }
    return out;
  };
  list.Sort(0);
  EXPECT_EQ(selectedPaths(), (std::vector<std::string>{"/t/b", "/t/c"}));
  list.SetSortColumn(kSizeColumn);
  list.Sort(1);
  EXPECT_EQ(selectedPaths(), (std::vector<std::string>{"/t/b", "/t/c"}));
  EXPECT_EQ(list.FirstSelected(), 0u);
  EXPECT_EQ(list.FirstSelected(1), 2u);
  EXPECT_EQ(list.FirstSelected(3), std::nullopt);
  EXPECT_EQ(list.SelectedCount(), 2u);
  list.SelectAll();
  EXPECT_EQ(list.SelectedCount(), 4u);
  list.SelectNone();
  EXPECT_EQ(list.FirstSelected(), std::nullopt);
}

TEST_F(ResultListTest, RemovingRowsKeepsTheRestAndTheirFlags) {
  Fill({{"/t/a", 1}, {"/t/b", 2}, {"/t/c", 3}, {"/t/d", 4}, {"/t/e", 5}});
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  list.SetSelected(4, true);
  list.RemoveAt(0);
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/b", "/t/c", "/t/d", "/t/e"}));
  EXPECT_EQ(list.Bytes(3), 5u);
  list.RemoveSelectedBefore(3);  // /t/b and /t/d go, /t/e stays selected
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/c", "/t/e"}));
  EXPECT_FALSE(list.Selected(0));
  EXPECT_TRUE(list.Selected(1));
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
  for (int i = 0; i < 200; ++i) list.Append(randomPath(), rng() % 5);
  for (int step = 0; step < 300; ++step) {
    switch (rng() % 5) {
      case 0:
        list.Append(randomPath(), rng() % 5);
        break;
      case 1:
        if (!list.empty()) list.RemoveAt(rng() % list.size());
        break;
      case 2:
        list.ColumnClick(kSizeColumn);
        break;
      default: {
        list.SetSortColumn(kNameColumn);
        const int order = static_cast<int>(rng() % 3) - 1 + (rng() % 2);  // -1..2
        list.Sort(order);
        for (std::size_t i = 1; i < list.size(); ++i) {
          const int compared = ComparePaths(list.Path(i - 1), list.Path(i));
          ASSERT_TRUE(order == 1 ? compared >= 0 : compared <= 0) << "step " << step << " row " << i;
        }
      }
    }
  }
}

class RecordingObserver : public ResultListObserver {
 public:
  void ListAboutToReset() override { events += "r"; }
  void ListReset() override { events += "R"; }
  void RowAboutToBeAppended(std::size_t row) override { events += "a" + std::to_string(row); }
  void RowAppended(std::size_t row) override { events += "A" + std::to_string(row); }
  void RowAboutToBeRemoved(std::size_t row) override { events += "d" + std::to_string(row); }
  void RowRemoved(std::size_t row) override { events += "D" + std::to_string(row); }
  std::string events;
};

TEST_F(ResultListTest, ObserverHearsOneResetPerBulkUpdateAndSingleRowsOutside) {
  RecordingObserver observer;
  list.SetObserver(&observer);
  list.Append("/t/x", 1);
  list.RemoveAt(0);
  EXPECT_EQ(observer.events, "a0A0d0D0");

  observer.events.clear();
  list.Clear();
  list.BeginUpdate();
  list.BeginUpdate();
  Fill({{"/t/b", 1}, {"/t/a", 1}, {"/t/c", 1}});
  list.ColumnClick(0);
  list.SetSelected(0, true);
  list.RemoveSelectedBefore(1);
  list.RemoveAt(0);
  list.EndUpdate();
  EXPECT_EQ(observer.events, "rR");  // the clear only
  list.EndUpdate();
  EXPECT_EQ(observer.events, "rRrR");
  EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/c"}));

  observer.events.clear();
  list.ColumnClick(1);
  EXPECT_EQ(observer.events, "rR");
  list.SetObserver(nullptr);
}

}  // namespace
}  // namespace quillfen
