#include "core/search_run.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "reference_search.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// A seeded build-like tree: ordinary files, junk names of every built-in
// mask, folders named like masks, links.
void Generate(const TempTree& tree, unsigned seed, int folderCount = 40, int fileCount = 300) {
  std::mt19937 random(seed);
  const char* names[] = {"main.cpp", "unit1.pas", "unit1.~pas", "unit1.pas~", "app.obj",  "APP.OBJ",
                         "x.ilc",    "x.ils",     "x.il",       "prog.tds",   "old.bak",  "proj.dsk",
                         "readme",   "a.b.bak",   ".git",       "notes~",     "data.~1~", "é.bak"};
  std::vector<std::string> folders{""};
  for (int i = 0; i < folderCount; ++i) {
    const std::string parent = folders[random() % folders.size()];
    if (std::count(parent.begin(), parent.end(), '/') >= 5) continue;
    const std::string name = (random() % 4 == 0) ? "d" + std::to_string(i) + ".bak" : "d" + std::to_string(i);
    folders.push_back(parent + name + "/");
    tree.Folder(folders.back());
  }
  for (int i = 0; i < fileCount; ++i) {
    const std::string& folder = folders[random() % folders.size()];
    const std::string name = std::to_string(i) + names[random() % std::size(names)];
    tree.File(folder + name, random() % 5000);
  }
  tree.Link("../..", folders.back() + "up.obj");
}

TEST(RunSearch, EqualsOneWalkPerMaskRowForRow) {
  const char* customTexts[] = {"*.cpp; *.pas", "", "*.obj", "  *.bak ;;\t;*.tds", "nothing-matches"};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    TempTree tree;
    Generate(tree, seed);
    for (int variant = 0; variant < 10; ++variant) {
      Options options;
      std::mt19937 random(seed * 100 + variant);
      for (bool& tick : options.ticked) tick = random() % 2;
      options.custom = variant % 3 == 0;
      options.customText = customTexts[variant % std::size(customTexts)];
      options.subdir = variant % 4 != 1;
      const Rows expected = Sorted(Reference(tree.root(), options));
      ASSERT_GT(Reference(tree.root(), Options{true, "*", {}, true}).size(), 250u);
      for (unsigned threads : {1u, 3u, 8u}) {
        EXPECT_EQ(Sorted(RowsOf(RunWith(tree.root(), options, {threads}))), expected)
            << "seed " << seed << " variant " << variant << " threads " << threads;
      }
    }
  }
}

TEST(RunSearch, RowsComeSortedAscendingByTheColumnReadAtTheEnd) {
  TempTree tree;
  Generate(tree, 5);
  for (int column : {kNameColumn, kSizeColumn}) {
    SearchRequest request{tree.root(), true, "*"};
    LiveSearchOptions live;
    live.sortColumn = column;
    const std::atomic<bool> never{false};
    const SearchOutcome outcome = RunSearch(request, live, never, never, {});
    EXPECT_EQ(outcome.sortedBy, column);
    const auto& rows = outcome.rows.rows;
    ASSERT_GT(rows.size(), 100u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_LE(CompareRows(rows[i - 1].Path(), rows[i - 1].bytes, rows[i].Path(), rows[i].bytes, column, 0), 0);
    }
  }
}

TEST(RunSearch, AFileMatchingTwoMasksIsListedTwiceWithItsIdentity) {
  TempTree tree;
  tree.File("unit1.~pas~", 3);
  Options options;
  options.ticked[0] = options.ticked[6] = true;  // "*.*~" and "*.~*"
  const SearchOutcome outcome = RunWith(tree.root(), options);
  const Rows rows = RowsOf(outcome);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], rows[1]);
  struct stat st;
  ASSERT_EQ(::lstat(tree.Path("unit1.~pas~").c_str(), &st), 0);
  EXPECT_EQ(outcome.rows.rows[0].identity, (FileIdentity{st.st_dev, st.st_ino}));
  ASSERT_EQ(::stat(tree.root().c_str(), &st), 0);
  EXPECT_EQ(outcome.startIdentity, (FileIdentity{st.st_dev, st.st_ino}));
}

TEST(RunSearch, EmptyCustomTextListsEveryFile) {
  TempTree tree;
  tree.File("a");
  tree.File("sub/b.c");
  Options options;
  options.custom = true;
  options.customText = " \t ";
  EXPECT_EQ(RowsOf(RunWith(tree.root(), options)).size(), 2u);
}

TEST(RunSearch, AMissingStartFolderFindsNothingAndIsCountedAsUnreadable) {
  TempTree tree;
  Options options;
  options.ticked.fill(true);
  const SearchOutcome outcome = RunWith(tree.Path("nowhere/"), options);
  EXPECT_TRUE(outcome.rows.rows.empty());
  EXPECT_FALSE(outcome.startOpened);
  EXPECT_EQ(outcome.unreadable, 1u);
  EXPECT_EQ(outcome.firstUnreadable, tree.Path("nowhere/"));
}

TEST(RunSearch, BuiltInTicksAreReadAfterTheWalk) {
  // Enough folders that the walk outlasts a few progress ticks.
  TempTree tree;
  Generate(tree, 9, 3000, 3000);
  Options final;
  final.ticked = {false, false, false, true, false, true, false};  // "*.obj", and "*.dsk" ticked meanwhile
  SearchRequest request{tree.root(), false, ""};
  LiveSearchOptions live;
  live.builtInTicked[3] = true;
  const std::atomic<bool> never{false};
  int ticks = 0;
  const SearchOutcome outcome = RunSearch(request, live, never, never,
                                          [&](const SearchProgress& progress) {
                                            ++ticks;
                                            EXPECT_EQ(progress.currentFolder.rfind(tree.root(), 0), 0u)
                                                << progress.currentFolder;
                                            live.builtInTicked[5] = true;
                                          },
                                          {1, 0, std::chrono::milliseconds(1)});
  live.builtInTicked[5] = true;  // in case the walk was over before the first tick
  EXPECT_EQ(Sorted(RowsOf(outcome)), Sorted(Reference(tree.root(), final)));
  EXPECT_GT(ticks, 0) << "the walk ended before the first tick; the test showed nothing";
}

TEST(RunSearch, StopListsWhatWasFoundSoFarAndAbandonListsNothing) {
  TempTree tree;
  Generate(tree, 3, 2000, 2000);
  Options options;
  options.custom = true;
  options.customText = "*";
  const Rows all = Sorted(Reference(tree.root(), options));

  SearchRequest request{tree.root(), true, "*"};
  LiveSearchOptions live;
  std::atomic<bool> stop{true};  // stopped before the first folder is read
  const std::atomic<bool> never{false};
  SearchOutcome outcome = RunSearch(request, live, stop, never, {});
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.rows.rows.empty());

  // Stopped midway: what is listed is a part of the whole, sorted.
  stop = false;
  outcome = RunSearch(request, live, stop, never, [&](const SearchProgress&) { stop = true; },
                      {2, 0, std::chrono::milliseconds(1)});
  const Rows some = Sorted(RowsOf(outcome));
  EXPECT_TRUE(std::includes(all.begin(), all.end(), some.begin(), some.end()));
  if (outcome.stopped) {
    EXPECT_LT(some.size(), all.size());
  }

  std::atomic<bool> abandon{true};
  outcome = RunSearch(request, live, abandon, abandon, {});
  EXPECT_TRUE(outcome.rows.rows.empty());
}

}  // namespace
}  // namespace quillfen
