#include "core/search_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "reference_search.h"
#include "temp_tree.h"
#include "walk_visitors.h"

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
  // Second names for a few files, some in other folders.
  for (int i = 0; i < 10; ++i) {
    const std::string& folder = folders[random() % folders.size()];
    const std::string target = tree.Path(folders[random() % folders.size()] + "twice" + std::to_string(i));
    tree.File(target.substr(tree.root().size()), random() % 5000);
    if (::link(target.c_str(), tree.Path(folder + "again" + std::to_string(i)).c_str()) != 0) std::abort();
  }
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

// Folder masks beside file masks and the built-in ones, on trees with
// matched folders inside matched folders and files with two names.
TEST(RunSearch, FolderMasksEqualOneWalkPerMask) {
  const char* customTexts[] = {"*.bak/", "d1*/;*.obj", "!*.bak/;*.pas", "*.bak/;!d2*/;d3*/;*.cpp", "*/"};
  for (unsigned seed = 5; seed <= 6; ++seed) {
    TempTree tree;
    Generate(tree, seed);
    for (int variant = 0; variant < 10; ++variant) {
      Options options;
      std::mt19937 random(seed * 100 + variant);
      for (bool& tick : options.ticked) tick = random() % 2;
      options.custom = true;
      options.customText = customTexts[variant % std::size(customTexts)];
      options.subdir = variant % 4 != 1;
      const Rows expected = Sorted(Reference(tree.root(), options));
      for (unsigned threads : {1u, 5u}) {
        EXPECT_EQ(Sorted(RowsOf(RunWith(tree.root(), options, {threads}))), expected)
            << "seed " << seed << " text " << options.customText << " threads " << threads;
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
  EXPECT_EQ(outcome.firstUnreadableError, ENOENT);
}

TEST(RunSearch, BuiltInTicksAreReadAfterTheWalk) {
  TempTree tree;
  Generate(tree, 9);
  Options final;
  final.ticked = {false, false, false, true, false, true, false};  // "*.obj", and "*.dsk" ticked meanwhile
  SearchRequest request{tree.root(), false, ""};
  LiveSearchOptions live;
  live.builtInTicked[3] = true;
  // The first file waits for a progress report, so one comes while the walk
  // runs; then "*.dsk" is ticked, still during the walk.
  Gate reported;
  std::atomic<bool> first{true};
  std::vector<std::string> reports;
  const std::atomic<bool> never{false};
  WrappedVisitors wrapped([&](const WalkFolder&, const DirEntry&) {
    if (!first.exchange(false)) return;
    reported.Wait();
    live.builtInTicked[5] = true;
  });
  const SearchOutcome outcome = RunSearch(
      request, live, never, never,
      [&](const SearchProgress& progress) {
        reports.push_back(progress.currentFolder);
        reported.Open();
      },
      {3, 0, std::chrono::milliseconds(1)}, wrapped.Wrapper());
  EXPECT_EQ(Sorted(RowsOf(outcome)), Sorted(Reference(tree.root(), final)));
  ASSERT_FALSE(reports.empty());
  for (const std::string& folder : reports) EXPECT_EQ(folder.rfind(tree.root(), 0), 0u) << folder;
}

TEST(RunSearch, StopListsWhatWasFoundSoFarAndAbandonListsNothing) {
  TempTree tree;
  Generate(tree, 3);
  SearchRequest request{tree.root(), true, "*"};
  const Rows startFolderOnly = Sorted(Reference(tree.root(), Options{true, "*", {}, false}));
  ASSERT_LT(startFolderOnly.size(), Reference(tree.root(), Options{true, "*", {}, true}).size());

  for (const int column : {kNameColumn, kSizeColumn}) {
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "column " << column << " threads " << threads);
      LiveSearchOptions live;
      live.sortColumn = column;
      // Stopped at the start folder's first file: no subfolder is read, and
      // what was found is listed, sorted.
      std::atomic<bool> stop{false};
      const std::atomic<bool> never{false};
      WrappedVisitors wrapped([&](const WalkFolder&, const DirEntry&) { stop = true; });
      const SearchOutcome outcome = RunSearch(request, live, stop, never, {}, {threads}, wrapped.Wrapper());
      EXPECT_TRUE(outcome.stopped);
      const Rows some = Sorted(RowsOf(outcome));
      EXPECT_FALSE(some.empty());
      EXPECT_TRUE(std::includes(startFolderOnly.begin(), startFolderOnly.end(), some.begin(), some.end()));
      const auto& rows = outcome.rows.rows;
      for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_LE(CompareRows(rows[i - 1].Path(), rows[i - 1].bytes, rows[i].Path(), rows[i].bytes, column, 0), 0);
      }
    }
  }

  LiveSearchOptions live;
  const std::atomic<bool> stopped{true};  // before the first folder is read
  const std::atomic<bool> never{false};
  SearchOutcome outcome = RunSearch(request, live, stopped, never, {});
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.rows.rows.empty());

  // Abandoned: the whole tree is walked, and nothing is listed.
  outcome = RunSearch(request, live, never, stopped, {});
  EXPECT_FALSE(outcome.stopped);
  EXPECT_GT(outcome.foldersRead, 1u);
  EXPECT_TRUE(outcome.rows.rows.empty());
}

}  // namespace
}  // namespace quillfen
