#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillfen {

// Appends one JSON object to `out`, its members in the order they are
// given, with no white space: {"key":value,...}. The object's '{' is
// written at once and its '}' at Close(). Keys are the program's own
// ASCII names and are written as they are.
class JsonObject {
 public:
  explicit JsonObject(std::string& out);
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  JsonObject& String(std::string_view key, std::string_view bytes);  // as AppendJsonString writes it
  JsonObject& Number(std::string_view key, std::uint64_t value);
  JsonObject& Signed(std::string_view key, std::int64_t value);
  JsonObject& Bool(std::string_view key, bool value);
  JsonObject& Strings(std::string_view key, std::span<const std::string> items);  // an array of strings
  void Close();

 private:
  // Writes the member's key, parted from the member before it.
  void Key(std::string_view key);

  std::string& out_;
  std::size_t members_ = 0;  // written so far
};

// Appends `bytes` as a JSON string, quotes included: well-formed UTF-8 as it
// is, every other byte as the lone surrogate U+DC00 + byte (\udc80..\udcff),
// the window's lossless mapping, so that no byte of a name is lost.
void AppendJsonString(std::string& out, std::string_view bytes);

}  // namespace quillfen
