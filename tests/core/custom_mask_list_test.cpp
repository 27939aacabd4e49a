/*
 * Checks, row by row, how SplitCustomTypes cuts a text of masks into pieces, including quotes,
 * line ends, blanks and empty pieces.
 */
#include "core/custom_mask_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillfen {
namespace {

using Items = std::vector<std::string>;

TEST(SplitCustomTypes, Table) {
  // In 'x"y;z';w the double quote does not close the single one, so the first ';' stays in the
  // piece and only the second cuts.
  const std::pair<const char*, Items> cases[] = {
      {"*.a; *.b", {"*.a", "*.b"}},
      {"*.a;;*.b;", {"*.a", "*.b"}},
      {";*.a;*.b", {"*.a", "*.b"}},
      {"*.a;  ", {"*.a"}},
      {"*.a ;*.b", {"*.a ", "*.b"}},  // trailing blanks stay; callers trim
      {"*.a\r\n*.b\n*.c", {"*.a", "*.b", "*.c"}},
      {"\t*.a;*.b", {"\t*.a", "*.b"}},  // tabs are not skipped
      {"\t;*.b", {"\t", "*.b"}},
      {"\"a;b\";*.c", {"\"a;b\"", "*.c"}},
      {"'x\"y;z';w", {"'x\"y;z'", "w"}},
      {"\"open;ended", {"\"open;ended"}},
      {"a\"b;c\"d;e", {"a\"b;c\"d", "e"}},
      {";", {}},
      {"; ;", {}},
  };
  for (const auto& [text, items] : cases) EXPECT_EQ(SplitCustomTypes(text), items) << text;
}

}  // namespace
}  // namespace quillfen
