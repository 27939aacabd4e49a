/*
 * Checks presets from two sides: by searching small folder trees on disk with their masks, and by
 * examining the preset table itself. In the first test a layout's preset names become one mask
 * text, a search of a freshly built tree runs with it, and each row found becomes a line of text
 * that carries its evidence. Those lines are compared as a set with the expected ones, so a row
 * too many fails as surely as a missing one. The second test needs no tree: it splits and parses
 * the masks and looks the presets up by name.
 */
#include "core/preset_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/custom_mask_list.h"
#include "core/mask_kind.h"
#include "core/search_run.h"
#include "temp_tree.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

using testing::TempTree;

// The tag as Cargo writes it: the signature line, then comments.
constexpr const char* kCargoTag =
    "Signature: 8a477f597d28d172789f06886806bc55\n"
    "# This file is a cache directory tag created by cargo.\n"
    "# For information about cache directory tags see https://bford.info/cachedir/\n";

// Joins the masks of comma-separated presets with ';' into one custom mask text. An unknown name,
// an empty one included, is recorded as a failure, and the masks gathered so far are returned; the
// test itself goes on, as ADD_FAILURE does not end it.
std::string MasksOf(const std::string& names) {
  std::string masks;
  for (std::size_t start = 0;;) {
    const std::size_t comma = names.find(',', start);
    // For "python,c" the first comma is at 6, so the piece is "python" and the next start is 7. No
    // comma follows there: npos minus start is then longer than what is left, and substr cuts it
    // to the rest, "c".
    const Preset* preset = FindPreset(names.substr(start, comma - start));
    if (preset == nullptr) {
      ADD_FAILURE() << "no preset in " << names;
      return masks;
    }
    if (!masks.empty()) masks += ';';
    masks += preset->masks;
    if (comma == std::string::npos) return masks;
    start = comma + 1;
  }
}

// Writes the evidence in a fixed order whatever was found first: the tag, then Git, then the
// markers in their stored order. The expected texts rely on it, as in
// "cachedir-tag,beside:Cargo.toml". No evidence gives an empty text.
std::string EvidenceText(const FolderEvidence& evidence) {
  std::string text;
  const auto add = [&](const std::string& word) { text += (text.empty() ? "" : ",") + word; };
  if (evidence.cacheDirTag) add("cachedir-tag");
  if (evidence.gitIgnored) add("git-ignored");
  for (const EvidenceMarker& marker : evidence.markers) add((marker.inside ? "inside:" : "beside:") + marker.name);
  return text;
}

// Each row listed below the tree's root, a folder's with its evidence in brackets.
std::set<std::string> Listed(const TempTree& tree, const std::string& masks) {
  const SearchRequest request{.startFolder = tree.root(), .custom = true, .customText = masks};
  LiveSearchOptions options;
  // Neither flag is ever set, so the search is not asked to stop early and the rows can be
  // compared as a full result.
  const std::atomic<bool> stop{false}, abandon{false};
  const SearchOutcome outcome = RunSearch(request, options, stop, abandon, {}, {.threads = 2});
  std::set<std::string> listed;
  for (const ResultRow& row : outcome.rows.rows) {
    // The expected rows have no leading slash, so this relies on the root's text ending in one:
    // what is left is "rs/target/".
    std::string text(row.Path().substr(tree.root().size()));
    // Find can give null, which is tested before the evidence is read. A row without contents, or
    // with no evidence, stays a bare path, as "proj/__pycache__/" does.
    if (const FolderContents* contents = outcome.rows.folders.Find(row.path); contents && !contents->evidence.empty())
      text += " [" + EvidenceText(contents->evidence) + "]";
    listed.insert(text);
  }
  return listed;
}

// One tree to build, the presets to search it with, and the exact rows expected. The entries below
// fill the fields by position, so their order matters.
struct Layout {
  const char* what;
  std::vector<std::string> files;  // made empty
  std::vector<std::pair<std::string, std::string>> written;
  const char* presets;
  std::set<std::string> listed;  // and nothing else
};

// Layouts from what name-only cleaners were reported to remove, and what
// each kind of project leaves: what must be listed, and by its absence from
// `listed`, what must not.
TEST(Presets, ListWhatTheirEvidenceShowsAndNothingElse) {
  // Several rows are near misses that differ in one detail. The tag without the signature lacks
  // just the last digit of the valid one. In the LaTeX row, notes.aux has no notes.tex beside it,
  // and PAPER.toc differs from paper.tex in case, so neither is expected.
  const Layout layouts[] = {
      {"a Rust target beside Cargo.toml",
       {"rs/Cargo.toml", "rs/src/main.rs", "rs/target/debug/app"},
       {},
       "rust",
       {"rs/target/ [beside:Cargo.toml]"}},
      {"a Rust target with only Cargo's tag",
       {"ws/target/debug/app"},
       {{"ws/target/CACHEDIR.TAG", kCargoTag}},
       "rust",
       {"ws/target/ [cachedir-tag]"}},
      {"a Rust target with both",
       {"rs/Cargo.toml"},
       {{"rs/target/CACHEDIR.TAG", kCargoTag}},
       "rust",
       {"rs/target/ [cachedir-tag,beside:Cargo.toml]"}},
      {"a tag without the signature",
       {"x/target/a"},
       {{"x/target/CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc5\n"}},
       "rust",
       {}},
      {"a Maven target is not Rust's",
       {"mvn/pom.xml", "mvn/src/main/java/A.java", "mvn/target/classes/A.class"},
       {},
       "rust,c,python,node",
       {}},
      {"a Maven target is Java's",
       {"mvn/pom.xml", "mvn/target/classes/A.class"},
       {},
       "java",
       {"mvn/target/ [beside:pom.xml]"}},
      {"a hand-written build of scripts",
       {"tools/build/make.sh", "tools/build/deploy.py", "tools/README"},
       {},
       "python,java,c",
       {}},
      {"a checked-in dist without markers",
       {"site/dist/index.html", "site/README"},
       {},
       "python,node,rust,java,dotnet,elixir,zig,c",
       {}},
      {"node_modules beside package.json",
       {"app/package.json", "app/node_modules/lodash/index.js", "app/node_modules/lodash/package.json"},
       {},
       "node",
       {"app/node_modules/ [beside:package.json]"}},
      {"an installed program's node_modules, nested ones beside their package.json",
       {".config/app/node_modules/foo/package.json", ".config/app/node_modules/foo/node_modules/bar/package.json",
        "opt/tool/resources/node_modules/baz/package.json",
        "opt/tool/resources/node_modules/baz/node_modules/q/index.js"},
       {},
       "node",
       {}},
      {"a yarn workspace",
       {"ws/package.json", "ws/yarn.lock", "ws/node_modules/x/i.js", "ws/packages/a/package.json",
        "ws/packages/a/src/index.js", "ws/packages/a/node_modules/y/i.js", "ws/packages/b/package.json",
        "ws/packages/b/node_modules/z/i.js"},
       {},
       "node",
       {"ws/node_modules/ [beside:package.json]", "ws/packages/a/node_modules/ [beside:package.json]",
        "ws/packages/b/node_modules/ [beside:package.json]"}},
      {"virtual environments, however named",
       {"proj/pyproject.toml", "proj/__pycache__/m.pyc", "proj/.venv/pyvenv.cfg",
        "proj/.venv/lib/python3/site-packages/p/__pycache__/m.pyc", "proj/venv/lib/x.pyc", "proj/env/pyvenv.cfg",
        "proj/env/lib/__pycache__/x.pyc", "proj/env/lib/y.pyc"},
       {},
       "python",
       {"proj/__pycache__/"}},
      {"Python's build and dist beside its project file only",
       {"p/setup.py", "p/build/lib/m.py", "p/dist/p.whl", "q/dist/index.html", "p/p.egg-info/PKG-INFO"},
       {},
       "python",
       {"p/build/ [beside:setup.py]", "p/dist/ [beside:setup.py]", "p/p.egg-info/"}},
      {"LaTeX by-products beside their source only",
       {"doc/paper.tex", "doc/paper.aux", "doc/paper.log", "doc/paper.synctex.gz", "doc/notes.aux", "doc/server.log",
        "doc/PAPER.toc"},
       {},
       "latex",
       {"doc/paper.aux", "doc/paper.log", "doc/paper.synctex.gz"}},
      {"CMake build folders holding their cache",
       {"cm/CMakeLists.txt", "cm/build/CMakeCache.txt", "cm/build/CMakeFiles/x.dir/a.o", "cm/other/build/notes.txt",
        "cm/cmake-build-debug/CMakeCache.txt", "cm/src/CMakeFiles/y.o"},
       {},
       "c",
       {"cm/build/ [inside:CMakeCache.txt]", "cm/cmake-build-debug/ [inside:CMakeCache.txt]", "cm/src/CMakeFiles/"}},
      {".NET's bin and obj beside a project file",
       {"cs/App.csproj", "cs/bin/Debug/App.dll", "cs/obj/project.assets.json", "tool/bin/run.sh"},
       {},
       "dotnet",
       {"cs/bin/ [beside:App.csproj]", "cs/obj/ [beside:App.csproj]"}},
      {"Elixir and Zig",
       {"ex/mix.exs", "ex/_build/dev/x", "ex/deps/jason/mix.exs", "z/build.zig", "z/zig-out/bin/z", "n/deps/a.c"},
       {},
       "elixir,zig",
       {"ex/_build/ [beside:mix.exs]", "ex/deps/ [beside:mix.exs]", "z/zig-out/ [beside:build.zig]"}},
  };
  // Each layout gets a tree of its own, so that a marker from one cannot serve as evidence in
  // another.
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    TempTree tree;
    for (const std::string& file : layout.files) tree.File(file);
    for (const auto& [file, bytes] : layout.written) {
      // The file is made first, together with the folders above it, and then given its bytes; in
      // some layouts the target folder exists only through this call.
      tree.File(file);
      testing::WriteBytes(tree.Path(file), bytes);
    }
    EXPECT_EQ(Listed(tree, MasksOf(layout.presets)), layout.listed);
  }
}

// A typing error in a preset would make its mask match nothing, silently.
TEST(Presets, EachMaskOfEachPresetMeansWhatItSays) {
  std::set<std::string_view> names;
  for (const Preset& preset : Presets()) {
    SCOPED_TRACE(preset.name);
    EXPECT_TRUE(names.insert(preset.name).second);
    EXPECT_FALSE(preset.description.empty());
    // Compares addresses, not contents: the lookup must return the table's own element, so a copy
    // with equal fields would fail.
    EXPECT_EQ(FindPreset(preset.name), &preset);
    for (const std::string& item : SplitCustomTypes(preset.masks)) {
      const ParsedMask parsed = ParseMask(item);
      // A '/' still in the name after parsing could match nothing, since no file or folder name
      // contains one.
      EXPECT_EQ(parsed.name.find('/'), std::string_view::npos) << item;
      EXPECT_FALSE(parsed.name.empty()) << item;
    }
  }
  for (const char* name :
       {"c", "python", "node", "rust", "java", "dotnet", "haskell", "elixir", "zig", "latex", "editor", "os"})
    EXPECT_NE(FindPreset(name), nullptr) << name;
  // The lookup is exact in case, and an empty name finds no preset.
  EXPECT_EQ(FindPreset("Rust"), nullptr);
  EXPECT_EQ(FindPreset(""), nullptr);
}

}  // namespace
}  // namespace quillfen
