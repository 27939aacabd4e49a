#include "core/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/path_store.h"

namespace quillfen {
namespace {

// Enough rows that a sort splits them among several threads, with few
// distinct sizes and times and paths repeated (a file two masks listed), so
// that many rows tie wherever the rows are split; the paths share a start
// that differs in case alone in some.
class LargeSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(7);
    const std::string letters = "aAbB-/._z";
    for (int i = 0; i < 300'000; ++i) {
      // A long start most paths share, some only when case is folded.
      std::string name = i % 7 == 0 ? "/r/Deep/" : "/r/deep/";
      for (int n = 2 + static_cast<int>(random() % 10); n > 0; --n) name += letters[random() % letters.size()];
      const ResultRow row = StoreRow(
          paths_, {.facts = {.bytes = random() % 50, .modified = static_cast<std::int64_t>(random() % 20)}}, name);
      rows_.push_back(row);
      if (i % 10 == 0) rows_.push_back(row);
    }
  }

  static std::vector<const char*> Pointers(std::vector<ResultRow> rows) {
    std::vector<const char*> pointers;
    for (const ResultRow& row : rows) pointers.push_back(row.path);
    std::sort(pointers.begin(), pointers.end());
    return pointers;
  }

  PathStore paths_;
  std::vector<ResultRow> rows_;
};

TEST_F(LargeSortTest, EveryColumnBothWaysKeepsEveryRowInOrder) {
  for (const SortColumn column : {SortColumn::kName, SortColumn::kSize, SortColumn::kModified}) {
    for (const bool descending : {false, true}) {
      SCOPED_TRACE(static_cast<int>(column) * 2 + descending);
      std::vector<ResultRow> rows = rows_;
      bool ranked = false;
      SortRows(rows, column, descending, ranked);
      EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return CompareRows(a, b, column, descending) < 0;
      }));
      EXPECT_EQ(Pointers(rows), Pointers(rows_));

      const SortedCopy copy = SortCopy(rows_, column, descending, false);
      ASSERT_EQ(copy.rows.size(), rows_.size());
      bool fromEach = true;
      for (std::size_t i = 0; i < copy.rows.size(); ++i)
        fromEach = fromEach && copy.rows[i].path == rows_[copy.from[i]].path;
      EXPECT_TRUE(fromEach);
      EXPECT_TRUE(std::is_sorted(copy.rows.begin(), copy.rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        return CompareRows(a, b, column, descending) < 0;
      }));
    }
  }
}

// Rows as a search hands them over: folder by folder, each folder's files
// together in the order its listing gave them. Names are picked to meet at
// the bytes around '/' ('.' below it, '0' above), in case alone ("Build"
// beside "build", whose trees interleave), as prefixes of one another, and
// beyond ASCII; some folders hold no file, some are rows themselves, some files are listed
// twice (a second mask's rows come after all the others), and one chain of
// folders runs deep.
class FolderOrderTest : public ::testing::TestWithParam<int> {
 protected:
  void AddRow(const std::string& path, bool folder = false) {
    rows_.push_back(StoreRow(paths_, {.facts = {}, .folder = folder}, path));
  }

  void MakeTree(int folders) {
    std::mt19937 random(11);
    const std::vector<std::string> names = {"a", "A", "a.b", "a0", "ab", "a-", "b", "Build", "build", "\xc3\xa9", "z~"};
    const auto pick = [&] { return names[random() % names.size()]; };
    std::vector<std::string> queue = {"/r/"};
    std::vector<std::size_t> again;  // rows a second mask lists too
    for (int made = 0; made < folders && !queue.empty(); ++made) {
      const std::string folder = queue.front();
      queue.erase(queue.begin());  // breadth first, as several workers would meet them
      // Some folders hold only folders.
      for (int n = random() % 6 == 0 ? 0 : 4 + static_cast<int>(random() % 8); n > 0; --n) {
        if (random() % 9 == 0) again.push_back(rows_.size());
        AddRow(folder + pick() + std::to_string(random() % 3));
      }
      if (random() % 5 == 0) AddRow(folder + pick() + "/", true);
      for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) queue.push_back(folder + pick() + "/");
    }
    std::string deep = "/r/deep/";
    for (int level = 0; level < 3000; ++level, deep += "d/") {
      for (const char* name : {"a", "e", "d.x", "d0"}) AddRow(deep + name);
    }
    for (const std::size_t i : again) rows_.push_back(rows_[i]);
  }

  PathStore paths_;
  std::vector<ResultRow> rows_;
};

// Rows as a search gathers them, each folder's together but a folder
// sometimes in two runs (two masks, or paths differing in case), are put
// in place as a stable sort of their paths would put them, and ranked.
TEST_P(FolderOrderTest, RowsPutInPathOrderComeInTheOrderOfAStableSortOfTheirPaths) {
  MakeTree(GetParam());
  std::vector<ResultRow> expected = rows_;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const ResultRow& a, const ResultRow& b) { return ComparePaths(a.Path(), b.Path()) < 0; });
  std::vector<ResultRow> rows = rows_;
  bool ranked = false;
  PutInPathOrder(rows, ranked);
  ASSERT_EQ(rows.size(), expected.size());
  std::size_t first = rows.size();
  for (std::size_t i = 0; i < rows.size() && first == rows.size(); ++i) {
    if (rows[i].path != expected[i].path || rows[i].folder != expected[i].folder) first = i;
  }
  EXPECT_EQ(first, rows.size()) << "first row out of place: " << rows[first].Path() << " where "
                                << expected[first].Path() << " belongs";
  EXPECT_TRUE(ranked);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                             [](const ResultRow& a, const ResultRow& b) { return a.nameRank < b.nameRank; }));
}

// A few folders, and enough that each folder's rows are sorted on several threads.
INSTANTIATE_TEST_SUITE_P(Sizes, FolderOrderTest, ::testing::Values(200, 25'000));

}  // namespace
}  // namespace quillfen
