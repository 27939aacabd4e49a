/*
 * Checks the exact text appended to a string, first for objects built by chained calls ending in
 * Close, then for single strings escaped by AppendJsonString.
 */
#include "actions/json_object.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillfen {
namespace {

TEST(JsonObject, MembersInTheOrderGivenWithNoWhiteSpace) {
  // The leading "[" must survive: both objects are appended after it, with no comma put between
  // them.
  std::string out = "[";
  JsonObject(out).Close();
  // The number is the largest 64-bit unsigned value, which a detour through double would round.
  JsonObject(out).String("a", "x\"y").Number("n", 18446744073709551615u).Bool("t", true).Bool("f", false).Close();
  EXPECT_EQ(out, "[{}{\"a\":\"x\\\"y\",\"n\":18446744073709551615,\"t\":true,\"f\":false}");
}

TEST(JsonObject, StringsKeepEveryByteOfAName) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"", R"("")"},
      {"plain name.o", R"("plain name.o")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"a\nb\tc", R"("a\nb\tc")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xe6\xaa\x94", "\"caf\xc3\xa9 \xe6\xaa\x94\""},  // well-formed UTF-8 as it is
      {"caf\xe9.o", R"("caf\udce9.o")"},                             // a byte that is not UTF-8
      {"\xc3", R"("\udcc3")"},                                       // a sequence cut short
      {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},                   // an encoded surrogate
      {std::string("\0", 1), R"("\u0000")"},
  };
  for (const auto& [bytes, json] : table) {
    SCOPED_TRACE(json);
    std::string out;
    AppendJsonString(out, bytes);
    EXPECT_EQ(out, json);
  }
}

}  // namespace
}  // namespace quillfen
