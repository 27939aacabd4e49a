#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillfen {
namespace {

struct Mapping {
  std::wstring wide;
  std::string bytes;
};

// Each pair maps both ways: every name Windows can give comes back as the
// same code units.
TEST(WideText, NamesMapBothWaysUnchanged) {
  const Mapping cases[] = {
      {L"", ""},
      {L"plain.o", "plain.o"},
      {L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
      {L"\u66ab\u5b58\u6a94.tmp", "\xe6\x9a\xab\xe5\xad\x98\xe6\xaa\x94.tmp"},  // 暫存檔.tmp
      {L"\U0001F600", "\xf0\x9f\x98\x80"},                                     // a surrogate pair
      {std::wstring(1, wchar_t(0xD800)), "\xed\xa0\x80"},                         // a lone high surrogate
      {std::wstring(1, wchar_t(0xDFFF)) + L"x", "\xed\xbf\xbfx"},                 // a lone low one
      // A low surrogate before a high one is no pair: two lone units.
      {std::wstring{wchar_t(0xDC00), wchar_t(0xD800)}, "\xed\xb0\x80\xed\xa0\x80"},
      {std::wstring{L'a', wchar_t(0xD83D)}, "a\xed\xa0\xbd"},  // a pair cut short at the end
      {std::wstring{wchar_t(0xFFFF), wchar_t(0x7FF), wchar_t(0x80)}, "\xef\xbf\xbf\xdf\xbf\xc2\x80"},
  };
  for (const Mapping& mapping : cases) {
    EXPECT_EQ(Utf8FromWide(mapping.wide), mapping.bytes);
    EXPECT_EQ(WideFromUtf8(mapping.bytes), mapping.wide);
  }
}

// Bytes no name can hold become U+FFFD, one per byte, never a character
// that could name another file.
TEST(WideText, BytesOfNoNameBecomeReplacements) {
  const std::wstring kBad(1, wchar_t(0xFFFD));
  EXPECT_EQ(WideFromUtf8("\x80"), kBad);
  EXPECT_EQ(WideFromUtf8("a\xff"), L"a" + kBad);
  EXPECT_EQ(WideFromUtf8("\xc0\xaf"), kBad + kBad);          // an overlong '/'
  EXPECT_EQ(WideFromUtf8("\xe0\x80\xaf"), kBad + kBad + kBad);  // another
  EXPECT_EQ(WideFromUtf8("\xf4\x90\x80\x80"), kBad + kBad + kBad + kBad);  // above U+10FFFF
  EXPECT_EQ(WideFromUtf8("\xe6\x9a"), kBad + kBad);         // a sequence cut short
}

TEST(WideText, PathsTakeTheSystemsFormAndComeBack) {
  const struct {
    std::string path;
    std::wstring system;
  } cases[] = {
      {"C:/", L"\\\\?\\C:\\"},
      {"C:/build/obj/a.o", L"\\\\?\\C:\\build\\obj\\a.o"},
      {"Z:/tmp/\xe6\x9a\xab/", L"\\\\?\\Z:\\tmp\\\u66ab\\"},
      {"//server/share/x", L"\\\\?\\UNC\\server\\share\\x"},
      {"relative/name", L"relative\\name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SystemPath(c.path), c.system) << c.path;
    EXPECT_EQ(ProgramPath(c.system), c.path) << c.path;
  }
  // What Win32 gives without the long form reads the same.
  EXPECT_EQ(ProgramPath(L"C:\\users\\me\\AppData\\Local"), "C:/users/me/AppData/Local");
}

}  // namespace
}  // namespace quillfen
