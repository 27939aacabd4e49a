#include "core/custom_mask_list.h"

#include <gtest/gtest.h>

#include "text/blank_trim.h"

namespace quillfen {
namespace {

using Items = std::vector<std::string>;

TEST(TrimControlsAndSpaces, RemovesControlsAndSpacesAtBothEnds) {
  EXPECT_EQ(TrimControlsAndSpaces("  /tmp/proj  "), "/tmp/proj");
  EXPECT_EQ(TrimControlsAndSpaces("\t\r\n/a b/\x01"), "/a b/");
  EXPECT_EQ(TrimControlsAndSpaces(" \t "), "");
  EXPECT_EQ(TrimControlsAndSpaces(""), "");
  EXPECT_EQ(TrimControlsAndSpaces("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 32 stay
}

TEST(WithTrailingSeparator, AddsOneSlashOnlyWhenMissing) {
  EXPECT_EQ(WithTrailingSeparator("/tmp/proj"), "/tmp/proj/");
  EXPECT_EQ(WithTrailingSeparator("/tmp/proj/"), "/tmp/proj/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator("霓杉"), "霓杉/");
}

TEST(SplitCustomTypes, Table) {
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
