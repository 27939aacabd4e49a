#include "core/mask_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

// A parsed mask in one line: its kind, its name, and each condition.
std::string Shown(const ParsedMask& parsed) {
  static constexpr const char* kKinds[] = {"file", "folder", "never"};
  std::string text = std::string(kKinds[static_cast<int>(parsed.kind)]) + " " + std::string(parsed.name);
  for (const MaskCondition& c : parsed.conditions) {
    text += c.negated ? " !" : " ";
    switch (c.kind) {
      case MaskCondition::Kind::kBeside:
        text += "beside:" + std::string(c.name);
        break;
      case MaskCondition::Kind::kInside:
        text += "inside:" + std::string(c.name);
        break;
      case MaskCondition::Kind::kCacheDirTag:
        text += "cachedir-tag";
        break;
      case MaskCondition::Kind::kGitIgnored:
        text += "git-ignored";
        break;
    }
  }
  return text;
}

TEST(ParseMask, ConditionsInBracesAndTheMasksThatKeepTheirMeaning) {
  const std::pair<const char*, const char*> cases[] = {
      // Conditions, any of which lists the folder or file.
      {"target/{../Cargo.toml|CACHEDIR.TAG}", "folder target beside:Cargo.toml cachedir-tag"},
      {"build/{CMakeCache.txt}", "folder build inside:CMakeCache.txt"},
      {"bin/{../*.csproj | ../*.fsproj}", "folder bin beside:*.csproj beside:*.fsproj"},
      {"out/{:git-ignored}", "folder out git-ignored"},
      {"!*/{pyvenv.cfg}", "never * inside:pyvenv.cfg"},
      {"!node_modules/{!../package.json}", "never node_modules !beside:package.json"},
      {"*.aux{../%.tex}", "file *.aux beside:%.tex"},
      {"*.synctex.gz{../%.tex|../%.ltx}", "file *.synctex.gz beside:%.tex beside:%.ltx"},
      // Not well formed: the whole mask matches nothing, as any mask holding
      // a '/' before its end always has.
      {"target/{}", "file target/{}"},
      {"target/{../}", "file target/{../}"},
      {"target/{a/b}", "file target/{a/b}"},
      {"target/{../a/b}", "file target/{../a/b}"},
      {"target/{:tracked}", "file target/{:tracked}"},
      {"target/{!!x}", "file target/{!!x}"},
      {"/{x}", "file /{x}"},
      {"a/b/{x}", "file a/b/{x}"},
      {"*.aux{paper.tex}", "file *.aux{paper.tex}"},                  // no '/': a file named so, as before
      {"*.aux{../x|CACHEDIR.TAG}", "file *.aux{../x|CACHEDIR.TAG}"},  // a file holds nothing
      {"*.aux{!../%.tex}", "file *.aux{!../%.tex}"},
      {"paper.*{../%.tex}", "file paper.*{../%.tex}"},  // '%' needs a leading '*' and a plain ending
      {"*.a?x{../%.tex}", "file *.a?x{../%.tex}"},
      {"{../x}", "file {../x}"},
      // The masks taken before keep their meaning.
      {"*.o", "file *.o"},
      {"a{b}", "file a{b}"},
      {"{x}/", "folder {x}"},
      {"node_modules/", "folder node_modules"},
      {"!.git/", "never .git"},
      {"src/build/", "file src/build/"},
      {"a/b", "file a/b"},
      {"x/}", "file x/}"},
  };
  for (const auto& [mask, shown] : cases) EXPECT_EQ(Shown(ParseMask(mask)), shown) << mask;
}

}  // namespace
}  // namespace quillfen
