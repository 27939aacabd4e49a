#include "core/search_run.h"
#include "core/removal_pass.h"
#include "core/search_listing.h"
#include "platform/stamped_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "gate.h"
#include "list_fixture.h"
#include "platform/removal_errors.h"
#include "scoped_variable.h"

#include <gtest/gtest.h>

#include "core/result_list.h"
#include "core/row_order.h"
#include "core/selected_removal.h"

#include "reference_search.h"
#include "temp_tree.h"
#include "walk_visitors.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// A seeded build-like tree: ordinary files, junk names of every built-in
// mask, folders named like masks, links.
void Generate(const TempTree& tree, unsigned seed, int folderCount = 40, int fileCount = 300) {
  // The standard fixes the output of mt19937, and plain remainders are used in place of
  // distributions, so a seed gives the same draws with any library. Adding, dropping or moving a
  // draw changes every tree from there on.
  std::mt19937 random(seed);
  // Files get a number in front of these names, so ".git" becomes something like "7.git" and is no
  // hidden file. Case, several dots and a non-ASCII name are covered too.
  const char* names[] = {"main.cpp", "unit1.pas", "unit1.~pas", "unit1.pas~", "app.obj",  "APP.OBJ",
                         "x.ilc",    "x.ils",     "x.il",       "prog.tds",   "old.bak",  "proj.dsk",
                         "readme",   "a.b.bak",   ".git",       "notes~",     "data.~1~", "é.bak"};
  // The empty string stands for the root. Other entries end in a slash, so a name can be appended
  // to any entry directly.
  std::vector<std::string> folders{""};
  for (int i = 0; i < folderCount; ++i) {
    const std::string parent = folders[random() % folders.size()];
    // A parent with five slashes is five levels deep, so no folder goes deeper than that. A
    // skipped turn makes no folder, and folderCount is an upper limit.
    if (std::count(parent.begin(), parent.end(), '/') >= 5) continue;
    // About one folder in four ends in ".bak", so a file mask such as "*.bak" meets folders it
    // must not list as files. The number keeps names unique.
    const std::string name = (random() % 4 == 0) ? "d" + std::to_string(i) + ".bak" : "d" + std::to_string(i);
    folders.push_back(parent + name + "/");
    tree.Folder(folders.back());
  }
  for (int i = 0; i < fileCount; ++i) {
    const std::string& folder = folders[random() % folders.size()];
    const std::string name = std::to_string(i) + names[random() % std::size(names)];
    tree.File(folder + name, random() % 5000);
  }
  // The link's name fits "*.obj" while its target is a directory further up, so a walk that
  // followed it would come back into folders it has already read.
  tree.Link("../..", folders.back() + "up.obj");
  // Second names for a few files, some in other folders.
  for (int i = 0; i < 10; ++i) {
    const std::string& folder = folders[random() % folders.size()];
    const std::string target = tree.Path(folders[random() % folders.size()] + "twice" + std::to_string(i));
    // Path gave the full name that link() needs below, while File takes one relative to the root,
    // hence the cut.
    tree.File(target.substr(tree.root().size()), random() % 5000);
    // A hard link gives one file two names with the same identity and size. Without it the tree
    // would lack the case, so a failure ends the run instead of passing unnoticed.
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
      ASSERT_GT(Reference(tree.root(), Options{.custom = true, .customText = "*", .subdir = true}).size(), 250u);
      for (unsigned threads : {1u, 3u, 8u}) {
        EXPECT_EQ(Sorted(RowsOf(RunWith(tree.root(), options, {.threads = threads}))), expected)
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
        EXPECT_EQ(Sorted(RowsOf(RunWith(tree.root(), options, {.threads = threads}))), expected)
            << "seed " << seed << " text " << options.customText << " threads " << threads;
      }
    }
  }
}

TEST(RunSearch, RowsComeSortedAscendingByTheColumnReadAtTheEnd) {
  TempTree tree;
  Generate(tree, 5);
  for (const SortColumn column : {SortColumn::kName, SortColumn::kSize, SortColumn::kModified}) {
    SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "*"};
    LiveSearchOptions live;
    live.sortColumn = column;
    const std::atomic<bool> never{false};
    const SearchOutcome outcome = RunSearch(request, live, never, never, {});
    EXPECT_EQ(outcome.sortedBy, column);
    const auto& rows = outcome.rows.rows;
    ASSERT_GT(rows.size(), 100u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_LE(CompareRows(rows[i - 1], rows[i], column, false), 0);
    }
  }
}

// A listing of paths alone (no figures) is put in path order in place, from
// the order the workers found the rows in: every row the reference walks
// find, each once, in ComparePaths order and ranked.
TEST(RunSearch, AListingOfPathsAloneComesInPathOrderWithEveryRow) {
  TempTree tree;
  Generate(tree, 11, 80, 3000);
  for (int variant = 0; variant < 4; ++variant) {
    Options options;
    std::mt19937 random(variant);
    for (bool& tick : options.ticked) tick = random() % 2;
    options.custom = variant != 1;
    options.customText = variant == 3 ? "*.bak/;*" : "*";
    options.subdir = variant != 2;
    Rows expected;
    for (const auto& [path, bytes] : Reference(tree.root(), options)) expected.emplace_back(path, 0);
    SearchRequest request{.startFolder = tree.root(),
                          .custom = options.custom,
                          .customText = options.customText,
                          .figures = RowFigures::kNamesOnly};
    LiveSearchOptions live;
    Mirror(options, live);
    const std::atomic<bool> never{false};
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(::testing::Message() << "variant " << variant << " threads " << threads);
      const SearchOutcome outcome = RunSearch(request, live, never, never, {}, {.threads = threads});
      const std::vector<ResultRow>& rows = outcome.rows.rows;
      Rows found;
      for (const ResultRow& row : rows) found.emplace_back(std::string(row.Path()), 0);
      EXPECT_EQ(Sorted(found), Sorted(expected));
      ASSERT_TRUE(outcome.rows.ranked);
      for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_LE(ComparePaths(rows[i - 1].Path(), rows[i].Path()), 0) << rows[i].Path();
        ASSERT_LT(rows[i - 1].nameRank, rows[i].nameRank);
      }
    }
  }
}

// Once List has taken the rows, the visitors hold no block of them, not
// even of a mask unticked since the walk or of rows below the start folder
// with subfolders turned off: the list's rows are the only copy while they
// are sorted.
TEST(SearchFinds, NoBlockOfRowsIsHeldOnceTheRowsAreListed) {
  TempTree tree;
  Generate(tree, 12, 60, 2000);
  for (const RowFigures figures : {RowFigures::kAll, RowFigures::kNamesOnly}) {
    for (const bool subfolders : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "names only " << (figures == RowFigures::kNamesOnly) << " subfolders "
                                      << subfolders);
      SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "*", .figures = figures};
      LiveSearchOptions live;
      live.builtInTicked[0] = true;  // "*.~*" tried by the walk, then unticked
      const std::atomic<bool> never{false};
      SearchFinds finds(request, live);
      const WalkOutcome walked = WalkTree(request.startFolder, finds, {.threads = 3}, never, {});
      ASSERT_GT(finds.RowBlocksHeld(), 0u);
      live.builtInTicked[0] = false;
      live.subfolders = subfolders;
      const SearchOutcome outcome = finds.List(walked, false, false);
      EXPECT_EQ(finds.RowBlocksHeld(), 0u);
      EXPECT_GT(outcome.rows.rows.size(), subfolders ? 1000u : 0u);
    }
  }
}

// Sets the modification time of each path (relative to the tree), in order:
// a folder's own after what is made inside it.
void SetTimes(const TempTree& tree, const std::vector<std::pair<std::string, std::int64_t>>& times) {
  for (const auto& [relative, seconds] : times) {
    const timespec both[2] = {{.tv_sec = seconds, .tv_nsec = 0}, {.tv_sec = seconds, .tv_nsec = 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path(relative).c_str(), both, AT_SYMLINK_NOFOLLOW), 0) << relative;
  }
}

TEST(RunSearch, RowsCarryTheirModificationTimeAndAFolderRowTheNewestInside) {
  TempTree tree;
  tree.File("old.bak", 1);
  tree.File("deep/node_modules/a/b/c/fresh.js", 1);
  tree.File("deep/node_modules/stale.js", 1);
  tree.Folder("sub/node_modules/empty");
  tree.File("sub/node_modules/stale.js", 1);
  tree.File("self/node_modules/stale.js", 1);
  constexpr std::int64_t kOld = 1'000'000'000;
  SetTimes(tree, {{"old.bak", kOld - 7},
                  {"deep/node_modules/a/b/c/fresh.js", 1'700'000'000},
                  {"deep/node_modules/stale.js", kOld},
                  {"deep/node_modules/a/b/c", kOld},
                  {"deep/node_modules/a/b", kOld},
                  {"deep/node_modules/a", kOld},
                  {"deep/node_modules", kOld},
                  {"sub/node_modules/stale.js", kOld},
                  {"sub/node_modules/empty", 1'600'000'000},  // a folder counts too
                  {"sub/node_modules", kOld},
                  {"self/node_modules/stale.js", kOld},
                  {"self/node_modules", 1'500'000'000},  // and the folder row itself
                  {"deep", 1'800'000'000}});             // above the row: not its own
  const std::map<std::string, std::int64_t> expected{{tree.Path("old.bak"), kOld - 7},
                                                     {tree.Path("deep/node_modules/"), 1'700'000'000},
                                                     {tree.Path("sub/node_modules/"), 1'600'000'000},
                                                     {tree.Path("self/node_modules/"), 1'500'000'000}};
  Options options;
  options.custom = true;
  options.customText = "*.bak;node_modules/";
  for (unsigned threads : {1u, 4u}) {
    std::map<std::string, std::int64_t> times;
    for (const ResultRow& row : RunWith(tree.root(), options, {.threads = threads}).rows.rows)
      times[std::string(row.Path())] = row.Modified();
    EXPECT_EQ(times, expected) << threads << " threads";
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
  EXPECT_EQ(outcome.rows.rows[0].Identity(), (FileIdentity{.device = st.st_dev, .inode = st.st_ino}));
  ASSERT_EQ(::stat(tree.root().c_str(), &st), 0);
  EXPECT_EQ(outcome.startIdentity, (FileIdentity{.device = st.st_dev, .inode = st.st_ino}));
}

// The list shows both rows of a file two masks listed; the question about
// removing them counts the file once, as the pass removes it once.
TEST(RunSearch, AFileListedTwiceIsCountedOnceForItsRemoval) {
  TempTree tree;
  tree.File("unit1.~pas~", 3);
  tree.File("old.bak", 5);
  Options options;
  options.ticked[0] = options.ticked[4] = options.ticked[6] = true;  // "*.*~", "*.bak" and "*.~*"
  ResultList list;
  list.Adopt(std::move(RunWith(tree.root(), options).rows));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list.MayRepeat());
  list.SelectAll();
  EXPECT_EQ(list.SelectedRowCount(), (RowCount{.files = 3, .folders = 0, .bytes = 11}));  // the list's rows
  EXPECT_EQ(SelectedRemovalSize(list), (RemovalSize{.files = 2, .folders = 0, .bytes = 8}));
  // One of the two rows alone is that file.
  list.SelectNone();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.Path(i).ends_with("~")) {
      list.SetSelectedRange(i, i + 1, true);
      break;
    }
  }
  EXPECT_EQ(SelectedRemovalSize(list), (RemovalSize{.files = 1, .folders = 0, .bytes = 3}));

  // A search that listed no file twice says so, and costs the question nothing.
  TempTree once;
  once.File("old.bak", 5);
  list.Adopt(std::move(RunWith(once.root(), options).rows));
  EXPECT_FALSE(list.MayRepeat());
}

TEST(RunSearch, EmptyCustomTextListsEveryFile) {
  TempTree tree;
  tree.File("a");
  tree.File("sub/b.c");
  Options options;
  options.custom = true;
  // Blanks alone count as no mask text, and a ticked custom box then matches every file, including
  // the one in the subfolder.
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
  EXPECT_EQ(outcome.summary.unreadable, 1u);
  EXPECT_EQ(outcome.summary.firstUnreadable, tree.Path("nowhere/"));
  EXPECT_EQ(outcome.summary.firstUnreadableError, ENOENT);
}

// A box ticked during the walk counts when its turn comes after it; with
// the ticks fixed (the command line's), a mask unticked at the start is
// never matched, so the same tick adds nothing.
TEST(RunSearch, BuiltInTicksAreReadAfterTheWalkUnlessFixed) {
  TempTree tree;
  Generate(tree, 9);
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed);
    Options final;
    // "*.obj", and "*.dsk" ticked meanwhile
    final.ticked = {false, false, false, true, false, !fixed, false};
    SearchRequest request{.startFolder = tree.root(), .custom = false, .customText = "", .ticksFixed = fixed};
    LiveSearchOptions live;
    live.builtInTicked[3] = true;
    // The first file below the start folder (which the calling thread reads
    // between its own progress reports) waits for a progress report, so one
    // comes while the walk runs; then "*.dsk" is ticked, still during the walk.
    Gate reported;
    std::atomic<bool> first{true};
    std::vector<std::string> reports;
    const std::atomic<bool> never{false};
    WrappedVisitors wrapped([&](const WalkFolder& folder, const DirEntry&) {
      std::string below;
      folder.AppendRelativePath(below);
      if (below.empty() || !first.exchange(false)) return;
      reported.Wait();
      live.builtInTicked[5] = true;
    });
    const SearchOutcome outcome = RunSearch(
        request, live, never, never,
        [&](const SearchProgress& progress) {
          reports.push_back(progress.currentFolder);
          reported.Open();
        },
        {.threads = 3, .handleBudget = 0, .tickEvery = std::chrono::milliseconds(1)}, wrapped.Wrapper());
    EXPECT_EQ(Sorted(RowsOf(outcome)), Sorted(Reference(tree.root(), final)));
    ASSERT_FALSE(reports.empty());
    for (const std::string& folder : reports) EXPECT_EQ(folder.rfind(tree.root(), 0), 0u) << folder;
  }
}

// Two matched folders, each with two subfolders, and a file beside them.
void MatchedPair(const TempTree& tree) {
  // Each folder adds up to 10 + 20 = 30 bytes. The extra level under s1 means a count takes
  // several reads and can be interrupted between them.
  for (const char* top : {"nm1/", "nm2/"}) {
    tree.File(std::string(top) + "s1/deep/f", 10);
    tree.File(std::string(top) + "s2/f", 20);
  }
  tree.File("keep.o", 1);
}

// The result has no leading root and ends in a slash, as in "nm1/s1/". The string has to start
// empty because the call appends.
std::string RelativePath(const WalkFolder& folder) {
  std::string path;
  folder.AppendRelativePath(path);
  return path;
}

// One worker reads depth first: the first matched folder is counted whole
// before the second is begun, and the stop comes inside the second.
TEST(RunSearch, StopLeavesOutAFolderCountedInPartAndKeepsOneCountedWhole) {
  TempTree tree;
  MatchedPair(tree);
  SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "nm?/;*.o"};
  LiveSearchOptions live;
  std::atomic<bool> stop{false};
  const std::atomic<bool> never{false};
  std::vector<std::string> tops;  // the matched folders, as their counts begin
  WrappedVisitors wrapped({}, [&](const WalkFolder& folder) {
    const std::string path = RelativePath(folder);
    if (folder.depth() == 1) {
      tops.push_back(path);
    } else if (tops.size() == 2 && path.starts_with(tops[1])) {
      stop = true;  // the second one's first subfolder: the other waits in the queue
    }
  });
  const SearchOutcome outcome = RunSearch(request, live, stop, never, {}, {.threads = 1}, wrapped.Wrapper());
  EXPECT_TRUE(outcome.summary.stopped);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(outcome.summary.foldersUncounted, 1u);
  EXPECT_EQ(Sorted(RowsOf(outcome)), Sorted({{tree.Path(tops[0]), 30}, {tree.Path("keep.o"), 1}}));

  // Not stopped: nothing is left out.
  const SearchOutcome whole = RunSearch(request, live, never, never, {}, {.threads = 1});
  EXPECT_EQ(whole.summary.foldersUncounted, 0u);
  EXPECT_EQ(Sorted(RowsOf(whole)),
            Sorted({{tree.Path("nm1/"), 30}, {tree.Path("nm2/"), 30}, {tree.Path("keep.o"), 1}}));
}

// Held inside a matched folder while other workers run on; the stop comes
// while it is held, and the subfolder it holds is never read.
TEST(RunSearch, StopWhileAMatchedFolderIsHeldMidwayLeavesItOut) {
  TempTree tree;
  MatchedPair(tree);
  for (int i = 0; i < 20; ++i) tree.File("plain" + std::to_string(i) + "/x.o", 2);
  for (const unsigned threads : {2u, 4u}) {
    SCOPED_TRACE(threads);
    SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "nm1/;*.o"};
    LiveSearchOptions live;
    std::atomic<bool> stop{false};
    const std::atomic<bool> never{false};
    Gate held;
    WrappedVisitors wrapped({}, [&](const WalkFolder& folder) {
      if (RelativePath(folder) == "nm1/s1/") held.Wait();
    });
    SearchOutcome outcome;
    std::atomic<bool> over{false};
    std::thread search([&] {
      outcome = RunSearch(request, live, stop, never, {}, {.threads = threads}, wrapped.Wrapper());
      over = true;
    });
    while (held.Waiting() == 0 && !over) std::this_thread::yield();
    EXPECT_FALSE(over.load()) << "the walk never reached the held folder";
    stop = true;
    held.Open();
    search.join();
    EXPECT_TRUE(outcome.summary.stopped);
    EXPECT_EQ(outcome.summary.foldersUncounted, 1u);
    for (const ResultRow& row : outcome.rows.rows) EXPECT_FALSE(row.folder) << row.Path();
    EXPECT_TRUE(outcome.rows.folders.empty());
  }
}

// Wherever a stop comes, a folder row that is listed holds its whole count.
TEST(RunSearch, AListedFolderRowIsNeverShortAfterAStop) {
  TempTree tree;
  for (int top = 0; top < 6; ++top) {
    for (int sub = 0; sub < 4; ++sub) {
      const std::string folder = "t" + std::to_string(top) + "/node_modules/p" + std::to_string(sub) + "/";
      tree.File(folder + "a", 100 + top);
      tree.File(folder + "lib/b", 7 * sub);
    }
    tree.File("t" + std::to_string(top) + "/x.o", 3);
  }
  for (const unsigned threads : {1u, 3u, 8u}) {
    for (const int stopAt : {1, 5, 12, 30}) {
      SCOPED_TRACE(::testing::Message() << "threads " << threads << " stop at " << stopAt);
      SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "node_modules/;*.o"};
      LiveSearchOptions live;
      std::atomic<bool> stop{false};
      const std::atomic<bool> never{false};
      std::atomic<int> counted{0};
      WrappedVisitors wrapped({}, [&](const WalkFolder&) {
        if (++counted == stopAt) stop = true;
      });
      const SearchOutcome outcome = RunSearch(request, live, stop, never, {}, {.threads = threads}, wrapped.Wrapper());
      std::uint64_t listed = 0;
      for (const ResultRow& row : outcome.rows.rows) {
        if (!row.folder) continue;
        ++listed;
        const FolderContents* contents = outcome.rows.folders.Find(row.path);
        ASSERT_NE(contents, nullptr);
        const ReferenceContents expected = ReferenceFolderContents(std::string(row.Path()));
        EXPECT_EQ(row.bytes, expected.bytes) << row.Path();
        EXPECT_EQ(contents->files, expected.files) << row.Path();
        EXPECT_EQ(contents->folders, expected.folders) << row.Path();
      }
      EXPECT_LE(listed + outcome.summary.foldersUncounted, 6u);
      if (!outcome.summary.stopped) {
        EXPECT_EQ(listed, 6u);
      }
    }
  }
}

TEST(RunSearch, StopListsWhatWasFoundSoFarAndAbandonListsNothing) {
  TempTree tree;
  Generate(tree, 3);
  SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "*"};
  const Rows startFolderOnly =
      Sorted(Reference(tree.root(), Options{.custom = true, .customText = "*", .subdir = false}));
  ASSERT_LT(startFolderOnly.size(),
            Reference(tree.root(), Options{.custom = true, .customText = "*", .subdir = true}).size());

  for (const SortColumn column : {SortColumn::kName, SortColumn::kSize}) {
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "column " << static_cast<int>(column) << " threads " << threads);
      LiveSearchOptions live;
      live.sortColumn = column;
      // Stopped at the start folder's first file: no subfolder is read, and
      // what was found is listed, sorted.
      std::atomic<bool> stop{false};
      const std::atomic<bool> never{false};
      WrappedVisitors wrapped([&](const WalkFolder&, const DirEntry&) { stop = true; });
      const SearchOutcome outcome = RunSearch(request, live, stop, never, {}, {.threads = threads}, wrapped.Wrapper());
      EXPECT_TRUE(outcome.summary.stopped);
      const Rows some = Sorted(RowsOf(outcome));
      EXPECT_FALSE(some.empty());
      EXPECT_TRUE(std::includes(startFolderOnly.begin(), startFolderOnly.end(), some.begin(), some.end()));
      const auto& rows = outcome.rows.rows;
      for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_LE(CompareRows(rows[i - 1], rows[i], column, false), 0);
      }
    }
  }

  LiveSearchOptions live;
  const std::atomic<bool> stopped{true};  // before the first folder is read
  const std::atomic<bool> never{false};
  SearchOutcome outcome = RunSearch(request, live, stopped, never, {});
  EXPECT_TRUE(outcome.summary.stopped);
  EXPECT_TRUE(outcome.rows.rows.empty());

  // Abandoned: the whole tree is walked, and nothing is listed.
  outcome = RunSearch(request, live, never, stopped, {});
  EXPECT_FALSE(outcome.summary.stopped);
  EXPECT_GT(outcome.summary.foldersRead, 1u);
  EXPECT_TRUE(outcome.rows.rows.empty());
}

// The search's rows removed by the pass that ships, in both modes: what the
// walk stamped is what removal reads of an untouched file or folder row (no
// false refusal, though the move aside or into the trash sets a change
// time), and a row whose item was unlinked and made again under its name
// after the search (ext4 hands the inode number out again) is refused, its
// new item kept.
TEST(SearchStamps, TheSearchsStampPassesRemovalAndARemadeItemDoesNot) {
  for (const bool recycle : {false, true}) {
    for (const char* remade : {"", "b.obj", "cache"}) {
      SCOPED_TRACE(std::string(recycle ? "to the trash" : "for good") + ", remade: " + remade);
      TempTree home;
      ScopedVariable data("XDG_DATA_HOME", home.Path("data"));
      TempTree tree;
      tree.File("a.obj", 2);
      tree.File("b.obj", 3);
      tree.File("cache/inside", 4);
      const SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = "*.obj;cache/"};
      const LiveSearchOptions live;
      const std::atomic<bool> never{false};
      SearchListing listing = ListSearch([&] { return RunSearch(request, live, never, never, {}); });
      ResultList list;
      list.Adopt(std::move(listing.outcome.rows), std::move(listing.none));
      ASSERT_EQ(Paths(list), (std::vector<std::string>{tree.Path("a.obj"), tree.Path("b.obj"), tree.Path("cache/")}));

      const std::string item = tree.Path(remade);
      std::string row = tree.Path(remade);
      if (*remade != '\0') {
        const bool folder = std::string_view(remade) == "cache";
        if (folder) row += '/';
        StampedFile listed;
        ASSERT_EQ(ReadStampedFile(AT_FDCWD, item.c_str(), listed), 0);
        // Made again until its time differs: the clock may not have moved on.
        for (StampedFile now = listed;
             now.stamp.seconds == listed.stamp.seconds && now.stamp.nanoseconds == listed.stamp.nanoseconds;) {
          std::filesystem::remove_all(item);
          folder ? tree.File(std::string(remade) + "/inside", 5) : tree.File(remade, 5);
          ASSERT_EQ(ReadStampedFile(AT_FDCWD, item.c_str(), now), 0);
        }
        SelectPaths(list, {row});
      } else {
        list.SelectAll();
      }
      const std::vector<RemovalItem> items = SelectedItems(list);
      RemovalOutcome outcome;
      RemoveItems(items, recycle, ListedFileRemoval(tree.root(), listing.outcome.startIdentity, home.Path("state")),
                  nullptr, nullptr, outcome);
      if (*remade == '\0') {
        EXPECT_FALSE(outcome.failure.has_value()) << std::get<RemovalError>(outcome.failure->error);
        EXPECT_EQ(outcome.removed, 3u);
        EXPECT_TRUE(std::filesystem::is_empty(tree.root()));
      } else {
        ASSERT_TRUE(outcome.failure.has_value());
        EXPECT_EQ(std::get<RemovalError>(outcome.failure->error),
                  Failure(recycle ? RemovalAction::kTrash : RemovalAction::kDelete, row, RemovalCause::kNotListedFile));
        EXPECT_EQ(outcome.removed, 0u);
        EXPECT_TRUE(std::filesystem::exists(item));
        EXPECT_FALSE(std::filesystem::exists(home.Path("data/Trash/files/") + remade));
      }
    }
  }
}

}  // namespace
}  // namespace quillfen
