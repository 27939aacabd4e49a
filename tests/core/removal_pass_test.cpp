#include "core/removal_pass.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

std::vector<std::string> Paths(const ResultList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.Path(i));
  return out;
}

std::vector<bool> Flags(const ResultList& list) {
  std::vector<bool> out;
  for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list.Selected(i));
  return out;
}

class RemovalPassTest : public ::testing::Test {
 protected:
  std::string MakeFile(const std::string& name) {
    const std::string path = tree_.Path(name);
    WriteBytes(path, "x");
    return path;
  }
  static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

  // A listed, sorted result as a search leaves it; `selected` by path.
  void List(const std::vector<std::string>& paths, const std::vector<std::string>& selected) {
    list_.BeginUpdate();
    for (const std::string& p : paths) list_.Append(p, 1);
    list_.EndUpdate();
    for (std::size_t i = 0; i < list_.size(); ++i) {
      for (const std::string& s : selected) {
        if (list_.Path(i) == s) list_.SetSelected(i, true);
      }
    }
  }

  TempTree tree_;
  ResultList list_;
};

TEST_F(RemovalPassTest, DeletesSelectedFilesAndDropsTheirRows) {
  const std::string a = MakeFile("a.bak"), b = MakeFile("b.bak"), c = MakeFile("c.obj"), d = MakeFile("d.tds");
  List({d, c, b, a}, {a, c});
  const RemovalOutcome outcome = RunRemovalPass(list_, false);
  EXPECT_EQ(outcome.removed, 2u);
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(c));
  EXPECT_TRUE(Exists(b));
  EXPECT_TRUE(Exists(d));
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{b, d}));
  EXPECT_EQ(list_.SelectedCount(), 0u);
  EXPECT_FALSE(list_.InUpdate());
}

TEST_F(RemovalPassTest, AFileListedTwiceStopsThePassAtItsSecondRow) {
  const std::string x = MakeFile("x.bak"), y = MakeFile("y.bak"), z = MakeFile("z.bak");
  List({x, y, x, z}, {x, y});  // x twice, both rows selected; z not selected
  ASSERT_EQ(Paths(list_), (std::vector<std::string>{x, x, y, z}));

  RemovalOutcome outcome = RunRemovalPass(list_, false);
  EXPECT_EQ(outcome.removed, 1u);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->path, x);
  EXPECT_NE(outcome.failure->error.find(x), std::string::npos);
  EXPECT_NE(outcome.failure->error.find("找不到檔案"), std::string::npos);
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{x, y, z}));
  EXPECT_EQ(Flags(list_), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(Exists(y));

  // Pressing the button again stops at the same row.
  outcome = RunRemovalPass(list_, false);
  EXPECT_EQ(outcome.removed, 0u);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{x, y, z}));
  EXPECT_TRUE(Exists(y));
}

TEST_F(RemovalPassTest, AFileGoneBehindTheListsBackStopsThePass) {
  const std::string a = MakeFile("a"), b = MakeFile("b"), c = MakeFile("c");
  List({a, b, c}, {a, b, c});
  ASSERT_EQ(::unlink(b.c_str()), 0);
  const RemovalOutcome outcome = RunRemovalPass(list_, false);
  EXPECT_EQ(outcome.removed, 1u);
  ASSERT_TRUE(outcome.failure.has_value());
  EXPECT_EQ(outcome.failure->path, b);
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{b, c}));
  EXPECT_EQ(Flags(list_), (std::vector<bool>{true, true}));
  EXPECT_FALSE(Exists(a));
  EXPECT_TRUE(Exists(c));
}

TEST_F(RemovalPassTest, RemovesANameThatIsNotUtf8) {
  const std::string odd = MakeFile("\xFF\xFEq\xE4.bak");
  ASSERT_TRUE(Exists(odd));
  List({odd}, {odd});
  const RemovalOutcome outcome = RunRemovalPass(list_, false);
  EXPECT_EQ(outcome.removed, 1u);
  EXPECT_FALSE(Exists(odd));
  EXPECT_TRUE(list_.empty());
}

TEST_F(RemovalPassTest, EveryFileGoesInTheModeThePassStartedWithAndTrashPlacesAreKept) {
  for (const bool recycle : {true, false}) {
    List({"/r/a", "/r/b", "/r/c"}, {"/r/a", "/r/b", "/r/c"});
    std::vector<std::pair<std::string, bool>> calls;
    const auto remove = [&](const RemovalItem& item, bool mode) {
      calls.emplace_back(std::string(item.path), mode);
      RemovalResult result;
      if (mode) result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, "t" + calls.back().first, {}, {}});
      return result;
    };
    const RemovalOutcome outcome = RunRemovalPass(list_, recycle, remove);
    EXPECT_EQ(outcome.removed, 3u);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"/r/a", recycle}, {"/r/b", recycle}, {"/r/c", recycle}}));
    ASSERT_EQ(outcome.trashed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(outcome.trashed[i] != nullptr, recycle);
      if (recycle) {
        EXPECT_EQ(outcome.trashed[i]->trashName, "t" + calls[i].first);
      }
    }
  }
}

TEST_F(RemovalPassTest, NothingSelectedRemovesNothingButSortsAscending) {
  list_.SetSortColumn(kSizeColumn);
  list_.SetSortDirection(1);
  list_.Append("/r/big", 300);
  list_.Append("/r/small", 1);
  list_.Append("/r/mid", 20);
  bool called = false;
  const RemovalOutcome outcome = RunRemovalPass(list_, false, [&](const RemovalItem&, bool) {
    called = true;
    return RemovalResult{};
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(outcome.removed, 0u);
  EXPECT_FALSE(outcome.failure.has_value());
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{"/r/small", "/r/mid", "/r/big"}));
  EXPECT_EQ(list_.SortDirection(), 1);
}

// Removing each first selected row at once, as the window's list would.
void ReferencePass(ResultList& list, std::size_t failAtCall) {
  std::size_t calls = 0;
  while (const auto row = list.FirstSelected()) {
    if (calls++ == failAtCall) return;
    list.RemoveAt(*row);
  }
}

TEST_F(RemovalPassTest, BatchedRemovalEndsLikeRemovingRowByRow) {
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{7}, std::size_t{400}, SIZE_MAX}) {
    ResultList expected;
    ResultList actual;
    for (ResultList* l : {&expected, &actual}) {
      l->BeginUpdate();
      for (int i = 0; i < 1000; ++i) l->Append("/r/" + std::to_string(i * 7919 % 1000), 1);
      l->SetSelected(3, true);  // a scattered selection
      for (std::size_t i = 10; i < 1000; i += (i % 3) + 1) l->SetSelected(i, true);
    }
    ReferencePass(expected, failAt);
    expected.EndUpdate();

    std::size_t calls = 0;
    const RemovalOutcome outcome = RunRemovalPass(actual, false, [&](const RemovalItem&, bool) {
      return calls++ == failAt ? RemovalResult{EIO, "failed"} : RemovalResult{};
    });
    actual.EndUpdate();
    EXPECT_EQ(outcome.failure.has_value(), failAt != SIZE_MAX);
    EXPECT_EQ(Paths(actual), Paths(expected)) << failAt;
    EXPECT_EQ(Flags(actual), Flags(expected)) << failAt;
  }
}

TEST_F(RemovalPassTest, AnExceptionStillDropsRemovedRowsAndEndsTheBulkUpdate) {
  List({"/r/a", "/r/b", "/r/c"}, {"/r/a", "/r/b", "/r/c"});
  int calls = 0;
  EXPECT_THROW(RunRemovalPass(list_, false,
                              [&](const RemovalItem&, bool) -> RemovalResult {
                                if (++calls == 2) throw std::runtime_error("boom");
                                return {};
                              }),
               std::runtime_error);
  EXPECT_FALSE(list_.InUpdate());
  EXPECT_EQ(Paths(list_), (std::vector<std::string>{"/r/b", "/r/c"}));
  EXPECT_EQ(Flags(list_), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace quillfen
