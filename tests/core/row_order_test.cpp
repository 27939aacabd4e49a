#include "core/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

}  // namespace
}  // namespace quillfen
