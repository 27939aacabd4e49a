#pragma once

#include <string_view>
#include <vector>

namespace quillfen {

// What must hold beside or inside a folder (or beside a file) that a mask
// matched by name, before it is listed: the evidence that it is a build's
// by-product and not a folder of the same name that someone keeps.
struct MaskCondition {
  enum class Kind {
    kBeside,       // "../NAME": a file NAME (wildcards allowed) in the same folder
    kInside,       // "NAME": a file NAME (wildcards allowed) inside the folder
    kCacheDirTag,  // "CACHEDIR.TAG": one inside, beginning with the standard signature
    kGitIgnored,   // ":git-ignored": its Git repository's rules ignore it
  };
  Kind kind = Kind::kBeside;
  // For kBeside and kInside. Beside a file, '%' stands for what the file
  // mask's leading '*' matched ("*.aux{../%.tex}": paper.aux beside paper.tex).
  std::string_view name = {};
  // Written with a leading '!': holds when the rest does not (never
  // evidence itself; "!node_modules/{!../package.json}" keeps the walk out
  // of an installed program's packages).
  bool negated = false;
  friend bool operator==(const MaskCondition&, const MaskCondition&) = default;
};

// What one trimmed custom mask asks for. A mask ending in '/' names folders
// by the name before it ("__pycache__/"); with a leading '!' as well
// ("!.git/"), folders the walk never enters. Every other mask names files, so
// a '/' anywhere else leaves a file mask that matches nothing, as before:
// but for the one form that gives such a mask meaning, conditions in braces
// at its end, separated by '|' (any of them is enough):
// "target/{../Cargo.toml|CACHEDIR.TAG}", "*.aux{../%.tex}",
// "!*/{pyvenv.cfg}". A condition that is not well formed leaves the whole
// mask matching nothing, so a typing error never widens what is listed.
struct ParsedMask {
  enum class Kind { kFile, kFolder, kNeverEntered };
  Kind kind = Kind::kFile;
  // The name part, matched with the file masks' wildcard rules. For folder
  // kinds it never holds '/'; when empty, the mask matches nothing (an empty
  // file mask keeps its old meaning, "*.*").
  std::string_view name = {};
  // None: the name alone decides.
  std::vector<MaskCondition> conditions = {};
};

ParsedMask ParseMask(std::string_view mask);

}  // namespace quillfen
