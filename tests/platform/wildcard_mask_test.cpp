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
      // Only well-formed sequences are one character; each byte of any other
      // is one: overlong forms, surrogates, beyond U+10FFFF, bytes that never lead.
      {"*.il?", "x.il\xED\xA0\x80", false},  // the surrogate U+D800
      {"*.il???", "x.il\xED\xA0\x80", true},
      {"*.il?", "x.il\xED\x9F\xBF", true},  // U+D7FF, just below
      {"*.il?", "x.il\xFF", true},
      {"?", "\xC0\xAF", false},  // overlong '/'
      {"??", "\xC0\xAF", true},
      {"??", "\xC1\xBF", true},
      {"?", "\xE0\x80\xAF", false},
      {"???", "\xE0\x80\xAF", true},
      {"?", "\xE0\xA0\x80", true},  // U+0800, the first three-byte one
      {"?", "\xF0\x8F\xBF\xBF", false},
      {"????", "\xF0\x8F\xBF\xBF", true},
      {"?", "\xF0\x90\x80\x80", true},  // U+10000
      {"?", "\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"?", "\xF4\x90\x80\x80", false},
      {"????", "\xF4\x90\x80\x80", true},
      {"????", "\xF5\x80\x80\x80", true},
      {"?", "\xF8\x88\x80\x80\x80", false},
      {"?????", "\xF8\x88\x80\x80\x80", true},
      {"*???", "\xED\xA0\x80", true},  // stars step over them byte by byte too
      {"*????", "\xED\xA0\x80", false},
      {"a??\x80", "a\xED\xB0\x80", true},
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
    EXPECT_EQ(WildcardMask(c.mask).Matches(c.name), c.matches) << "mask '" << c.mask << "' name '" << c.name << "'";
  }
}

}  // namespace
}  // namespace quillfen
