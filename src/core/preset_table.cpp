/*
 * Keeps a compile-time table of named mask lists and answers three requests on it: the whole table
 * as a span, one entry by name, and a mask list extended by the masks of another. An entry found
 * through the first two carries its masks in the form the third takes as its second argument. The
 * table is constant and nothing else is shared, so the calls need no order among themselves.
 */
#include "core/preset_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/custom_mask_list.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

// Ambiguous folder names ("build", "dist", "target", "bin", "obj", "deps")
// are listed only with the evidence of their tool beside or inside them.
constexpr std::array kPresets = {
    Preset{.name = "c",
           .description = "C 與 C++ 的目的檔與程式庫、.deps/、CMakeFiles/ 與內含 CMakeCache.txt 的建置資料夾",
           .masks = "*.o;*.obj;*.lo;*.a;*.la;*.so;.deps/;CMakeFiles/;build/{CMakeCache.txt};build-*/{CMakeCache.txt};"
                    "cmake-build-*/{CMakeCache.txt};out/{CMakeCache.txt}"},
    Preset{.name = "python",
           .description = "Python 的快取、egg-info 與專案旁的 build/、dist/（從不碰虛擬環境）",
           .masks = "!.venv/;!venv/;!*/{pyvenv.cfg};__pycache__/;*.pyc;*.pyo;.pytest_cache/;.mypy_cache/;.ruff_cache/;"
                    ".tox/;*.egg-info/;build/{../pyproject.toml|../setup.py};dist/{../pyproject.toml|../setup.py}"},
    Preset{.name = "node",
           .description = "package.json 旁的 node_modules/ 與各框架的建置快取",
           .masks = "!node_modules/{!../package.json};node_modules/{../package.json};.next/{../package.json};"
                    ".nuxt/{../package.json};.parcel-cache/{../package.json};.turbo/{../package.json};"
                    ".svelte-kit/{../package.json}"},
    Preset{.name = "rust",
           .description = "Cargo.toml 旁或內含 CACHEDIR.TAG 的 target/",
           .masks = "target/{../Cargo.toml|CACHEDIR.TAG}"},
    Preset{
        .name = "java",
        .description = "pom.xml 旁的 target/，Gradle 建置檔旁的 build/ 與 .gradle/",
        .masks =
            "target/{../pom.xml};build/{../build.gradle|../build.gradle.kts|../settings.gradle|../settings.gradle.kts};"
            ".gradle/{../build.gradle|../build.gradle.kts|../settings.gradle|../settings.gradle.kts}"},
    Preset{.name = "dotnet",
           .description = ".NET 專案檔旁的 bin/ 與 obj/",
           .masks = "bin/{../*.csproj|../*.fsproj|../*.vbproj};obj/{../*.csproj|../*.fsproj|../*.vbproj}"},
    Preset{.name = "haskell", .description = "Cabal 與 Stack 的建置資料夾", .masks = "dist-newstyle/;.stack-work/"},
    Preset{.name = "elixir",
           .description = "mix.exs 旁的 _build/ 與 deps/",
           .masks = "_build/{../mix.exs};deps/{../mix.exs}"},
    Preset{.name = "zig",
           .description = "build.zig 旁的 Zig 快取與輸出",
           .masks = "zig-cache/{../build.zig};.zig-cache/{../build.zig};zig-out/{../build.zig}"},
    Preset{.name = "latex",
           .description = "同名 .tex 旁的 LaTeX 輔助檔",
           .masks = "*.aux{../%.tex};*.toc{../%.tex};*.log{../%.tex};*.fls{../%.tex};*.fdb_latexmk{../%.tex};"
                    "*.synctex.gz{../%.tex};*.bbl{../%.tex};*.blg{../%.tex}"},
    Preset{.name = "editor", .description = "編輯器與修補留下的備份檔", .masks = "*~;*.swp;*.swo;.#*;*.orig;*.rej"},
    Preset{.name = "os", .description = "作業系統留下的資料夾檢視檔", .masks = ".DS_Store;Thumbs.db"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const Preset> Presets() { return kPresets; }

// Works on two forms of `list`: trimmed copies of its items to compare with, and its own text to
// append to, so items already there keep their order and inner blanks. With "*.o; *.a;" and
// "*.a;*.so" the result is "*.o; *.a;*.so".
std::string WithMasksAdded(std::string_view list, std::string_view masks) {
  std::vector<std::string> have;
  for (const std::string& item : SplitCustomTypes(list)) have.emplace_back(TrimControlsAndSpaces(item));
  // Trailing blanks and separators go first, so that joining never doubles a ';'. They go even
  // when no mask is added: "*.o; " comes back as "*.o".
  std::string out(list);
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  for (const std::string& item : SplitCustomTypes(masks)) {
    std::string mask(TrimControlsAndSpaces(item));
    // The comparison is exact, case included: "*.O" is added beside "*.o".
    if (mask.empty() || std::find(have.begin(), have.end(), mask) != have.end()) continue;
    // An empty list gets its first mask without a leading ';'.
    if (!out.empty()) out += ';';
    out += mask;
    // Noted as present too, so a mask repeated within `masks` is added once; moved from only after
    // its text was appended.
    have.push_back(std::move(mask));
  }
  return out;
}

const Preset* FindPreset(std::string_view name) {
  const auto at = std::find_if(kPresets.begin(), kPresets.end(), [&](const Preset& p) { return p.name == name; });
  // The end is tested before dereferencing; the pointer leads into the static table, so the caller
  // never frees it.
  return at == kPresets.end() ? nullptr : &*at;
}

}  // namespace quillfen
