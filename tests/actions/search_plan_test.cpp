#include "actions/search_plan.h"

#include <gtest/gtest.h>

#include "system_form.h"

#include "actions/search_texts.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

UserChoices Ticking(bool custom, bool anyBuiltIn) {
  UserChoices choices;
  choices.masks = {};
  choices.masks[3] = anyBuiltIn;
  choices.custom = custom;
  return choices;
}

// The refusals come in the order the window's boxes say them: no folder
// first, whatever is ticked; then no type; then a folder that is not there
// (nothing, or a file).
TEST(PlanSearch, RefusesInOrder) {
  TempTree tree;
  tree.File("file.txt", 1);
  using Kind = SearchRefusal::Kind;
  const struct {
    const char* name;
    std::string folder;
    UserChoices choices;
    Kind kind;
    std::string shown;  // the folder the refusal names
  } cases[] = {
      {"empty", "", Ticking(false, false), Kind::NoFolder, ""},
      {"blanks", " \t\r\n", Ticking(true, true), Kind::NoFolder, ""},
      {"nothing ticked", "  " + tree.Path("gone") + " ", Ticking(false, false), Kind::NoType, tree.Path("gone")},
      {"missing", tree.Path("gone"), Ticking(false, true), Kind::MissingFolder, tree.Path("gone")},
      {"a file", tree.Path("file.txt") + "\t", Ticking(true, false), Kind::MissingFolder, tree.Path("file.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto planned = PlanSearch(c.choices, c.folder);
    const auto* refusal = std::get_if<SearchRefusal>(&planned);
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->kind, c.kind);
    EXPECT_EQ(refusal->folder, c.shown);
  }
}

TEST(PlanSearch, TakesTheTrimmedFolderTheCustomTextAndTheTicks) {
  TempTree tree;
  tree.Folder("src");
  UserChoices choices;
  choices.masks = {true, false, true, false, false, false, true};
  choices.searchSubdir = false;
  choices.custom = true;
  choices.customType = " *.o;__pycache__/ ";  // cut by the search itself, as typed
  const auto planned = PlanSearch(choices, "\t" + tree.Path("src") + "  ");
  const auto* plan = std::get_if<SearchPlan>(&planned);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->request.startFolder, tree.Path("src/"));
  EXPECT_TRUE(plan->request.custom);
  EXPECT_EQ(plan->request.customText, " *.o;__pycache__/ ");
  EXPECT_EQ(plan->builtInTicked, choices.masks);
  EXPECT_FALSE(plan->subfolders);

  // A folder given with its '/' keeps one.
  const auto again = PlanSearch(choices, tree.Path("src/"));
  EXPECT_EQ(std::get<SearchPlan>(again).request.startFolder, tree.Path("src/"));

  LiveSearchOptions live;
  StartLiveOptions(*plan, SortColumn::kSize, live);
  for (std::size_t i = 0; i < choices.masks.size(); ++i) EXPECT_EQ(live.builtInTicked[i].load(), choices.masks[i]);
  EXPECT_FALSE(live.subfolders.load());
  EXPECT_EQ(live.sortColumn.load(), SortColumn::kSize);
}

TEST(PlanSearch, MasksGivenAloneUntickEveryBuiltInMask) {
  const UserChoices choices = ChoicesForMasks("*.tmp", true);
  const auto planned = PlanSearch(choices, "/");
  const auto* plan = std::get_if<SearchPlan>(&planned);
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(plan->request.custom);
  EXPECT_EQ(plan->request.customText, "*.tmp");
  for (const bool ticked : plan->builtInTicked) EXPECT_FALSE(ticked);
  EXPECT_TRUE(plan->subfolders);
  // Even an empty list is a custom list: the search then finds nothing.
  EXPECT_TRUE(std::holds_alternative<SearchPlan>(PlanSearch(ChoicesForMasks("", false), "/")));
}

TEST(SearchRefusalText, SaysEachRefusalAsTheWindowsBoxDoes) {
  using Kind = SearchRefusal::Kind;
  EXPECT_EQ(SearchRefusalText({.kind = Kind::NoFolder, .folder = ""}), "請先選擇要搜尋的資料夾 !");
  EXPECT_EQ(SearchRefusalText({.kind = Kind::NoType, .folder = "/x"}), "請至少選取一種要搜尋的檔案類型 !");
  // The folder's bytes as they are, however odd.
  EXPECT_EQ(SearchRefusalText({.kind = Kind::MissingFolder, .folder = "/t/\xFF"}), testing::InSystemForm("資料夾不存在：「/t/\\xff」"));
}

TEST(FolderMissing, OnlyWhatSurelyIsNoFolder) {
  TempTree tree;
  tree.File("file", 1);
  tree.Folder("dir");
  EXPECT_FALSE(FolderMissing(tree.Path("dir")));
  EXPECT_FALSE(FolderMissing("/"));
  EXPECT_TRUE(FolderMissing(tree.Path("nothing")));
  EXPECT_TRUE(FolderMissing(tree.Path("file")));
  EXPECT_TRUE(FolderMissing(tree.Path("file/below")));  // a file on the way
}

}  // namespace
}  // namespace quillfen
