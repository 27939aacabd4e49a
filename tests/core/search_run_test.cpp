#include "core/search_run.h"

#include <dirent.h>
#include <sys/stat.h>

#include <random>

#include <gtest/gtest.h>

#include "core/folder_scan.h"
#include "core/search_text.h"
#include "platform/wildcard_mask.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::TempTree;
using Rows = std::vector<std::pair<std::string, std::uint64_t>>;

// The search written plainly, one walk per mask, each folder listed twice
// (its matching files, then its subfolders), as an independent reference.
void ReferenceScan(const std::string& folder, std::string_view mask, bool recurse, Rows& rows) {
  auto list = [&](auto&& each) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) each(std::string(entry->d_name));
    ::closedir(dir);
  };
  auto isDir = [&](const std::string& name) {
    struct stat st;
    return ::lstat((folder + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  list([&](const std::string& name) {
    struct stat st;
    if (isDir(name) || !MatchesMask(mask, name) || ::lstat((folder + name).c_str(), &st) != 0) return;
    rows.emplace_back(folder + name, st.st_size);
  });
  if (!recurse) return;
  list([&](const std::string& name) {
    if (name != "." && name != ".." && isDir(name)) ReferenceScan(folder + name + "/", mask, true, rows);
  });
}

struct Options {
  bool custom = false;
  std::string customText;
  std::array<bool, 7> ticked{};
  bool subdir = true;
};

Rows Reference(const std::string& folder, const Options& options) {
  Rows rows;
  if (options.custom) {
    if (options.customText.find(';') != std::string::npos) {
      for (const std::string& item : SplitCustomTypes(options.customText)) {
        ReferenceScan(folder, TrimBlanks(item), options.subdir, rows);
      }
    } else {
      ReferenceScan(folder, TrimBlanks(options.customText), options.subdir, rows);
    }
  }
  for (std::size_t k = 0; k < 7; ++k) {
    if (options.ticked[k]) ReferenceScan(folder, kBuiltInMasks[k], options.subdir, rows);
  }
  return rows;
}

SearchControls ControlsOf(Options& options) {
  return {[&] { return options.custom; }, [&] { return options.customText; },
          [&](std::size_t k) { return options.ticked[k]; }, [&] { return options.subdir; }};
}

Rows Search(const std::string& folder, Options& options, const Pump& pump = [] {}) {
  Rows rows;
  RunSearch(folder, ControlsOf(options), [&](std::string_view path, std::uint64_t bytes) {
    rows.emplace_back(std::string(path), bytes);
  }, pump);
  return rows;
}

// A seeded build-like tree: ordinary files, junk names of every built-in
// mask, folders named like masks, links.
void Generate(const TempTree& tree, unsigned seed) {
  std::mt19937 random(seed);
  const char* names[] = {"main.cpp", "unit1.pas", "unit1.~pas", "unit1.pas~", "app.obj", "APP.OBJ", "x.ilc",
                         "x.ils", "x.il", "prog.tds", "old.bak", "proj.dsk", "readme", "a.b.bak", ".git",
                         "notes~", "data.~1~", "é.bak"};
  std::vector<std::string> folders{""};
  for (int i = 0; i < 40; ++i) {
    const std::string parent = folders[random() % folders.size()];
    if (std::count(parent.begin(), parent.end(), '/') >= 5) continue;
    const std::string name = (random() % 4 == 0) ? "d" + std::to_string(i) + ".bak" : "d" + std::to_string(i);
    folders.push_back(parent + name + "/");
    tree.Folder(folders.back());
  }
  for (int i = 0; i < 300; ++i) {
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
      const Rows expected = Reference(tree.root(), options);
      EXPECT_EQ(Search(tree.root(), options), expected) << "seed " << seed << " variant " << variant;
    }
  }
}

TEST(RunSearch, TheReferenceIsNotTrivial) {
  TempTree tree;
  Generate(tree, 7);
  Options options;
  options.ticked.fill(true);
  EXPECT_GT(Reference(tree.root(), options).size(), 100u);
}

TEST(RunSearch, AFileMatchingTwoMasksIsListedTwice) {
  TempTree tree;
  tree.File("unit1.~pas~", 3);
  Options options;
  options.ticked[0] = options.ticked[6] = true;  // "*.*~" and "*.~*"
  const Rows rows = Search(tree.root(), options);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], rows[1]);
}

TEST(RunSearch, EmptyCustomTextListsEveryFile) {
  TempTree tree;
  tree.File("a");
  tree.File("sub/b.c");
  Options options;
  options.custom = true;
  options.customText = " \t ";
  EXPECT_EQ(Search(tree.root(), options).size(), 2u);
}

TEST(RunSearch, TicksChangedDuringTheWalkCountForMasksNotYetTaken) {
  TempTree tree;
  tree.File("a.obj");
  tree.File("b.dsk");
  tree.File("sub/c.dsk");
  Options options;
  options.ticked[3] = true;  // "*.obj"
  // While the search runs the user ticks "*.dsk" and clears the subfolder option.
  const Rows rows = Search(tree.root(), options, [&] {
    options.ticked[5] = true;
    options.subdir = false;
  });
  const Rows expected{{tree.Path("a.obj"), 0}, {tree.Path("b.dsk"), 0}};
  EXPECT_EQ(rows, expected);
}

TEST(RunSearch, ScanFolderAgreesWithTheReference) {
  TempTree tree;
  Generate(tree, 11);
  for (std::string_view mask : {"*.bak", "*.*", "*.il?", "?????.obj", ""}) {
    for (bool recurse : {true, false}) {
      Rows expected, rows;
      ReferenceScan(tree.root(), mask, recurse, expected);
      ScanFolder(tree.root(), mask, recurse, [&](std::string_view path, std::uint64_t bytes) {
        rows.emplace_back(std::string(path), bytes);
      }, [] {});
      EXPECT_EQ(rows, expected) << mask << " " << recurse;
    }
  }
}

}  // namespace
}  // namespace quillfen
