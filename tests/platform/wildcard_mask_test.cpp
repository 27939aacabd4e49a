#include "platform/wildcard_mask.h"

#include <gtest/gtest.h>

namespace quillfen {
namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(WildcardMask, Table) {
  const MaskCase cases[] = {
      // The built-in masks.
      {"*.obj", "main.obj", true},
      {"*.obj", "MAIN.OBJ", true},
      {"*.obj", "main.obj.txt", false},
      {"*.obj", "obj", false},
      {"*.obj", ".obj", true},
      {"*.bak", "a.b.bak", true},
      {"*.*~", "unit1.pas~", true},
      {"*.*~", "notes~", false},
      {"*.*~", "a.~", true},
      {"*.il?", "proj.ilc", true},
      {"*.il?", "proj.ILS", true},
      {"*.il?", "proj.il", false},
      {"*.il?", "proj.ilcc", false},
      {"*.~*", "unit1.~pas", true},
      {"*.~*", "unit1.pas~", false},
      {"*.~*", "a.~", true},
      {"*.tds", "x.tds", true},
      {"*.dsk", "x.dsk.bak", false},
      // "*.*" and the empty mask match every name, with or without a dot.
      {"*.*", "Makefile", true},
      {"*.*", "a.b", true},
      {"", "Makefile", true},
      {"", ".hidden", true},
      {"*", "anything", true},
      // A trailing ".*" also matches where the name has no dot.
      {"core.*", "core", true},
      {"core.*", "core.1234", true},
      {"core.*", "corex", false},
      // '?' is one character: one UTF-8 sequence, or one stray byte.
      {"?.bak", "é.bak", true},
      {"??.bak", "é.bak", false},
      {"?.bak", "霓.bak", true},
      {"?.bak", "\xff.bak", true},
      {"??.bak", "\xe9\x9c.bak", true},  // a cut-off sequence counts bytewise
      {"*?", "霓", true},
      {"*??", "霓", false},
      // Letters fold only in ASCII.
      {"É.txt", "é.txt", false},
      {"é.txt", "é.TXT", true},
      // Literal runs and stars in the middle.
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxcyyb", false},
      {"a*b*c", "abc", true},
      {"*ab*ab", "abab", true},
      {"*ab*ab", "ab", false},
      {"a?c*", "abcdef", true},
      {"a?c*", "ac", false},
      {"*a*?", "ba", false},
      {"*a*?", "bab", true},
      // No star: whole-name comparison.
      {"readme", "README", true},
      {"readme", "readme.txt", false},
      // Folder parts never match: rows must name files actually found.
      {"../*.bak", "x.bak", false},
      {"sub/*.bak", "x.bak", false},
      {"..", "..", true},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(MatchesMask(c.mask, c.name), c.matches) << "mask '" << c.mask << "' name '" << c.name << "'";
  }
}

}  // namespace
}  // namespace quillfen
