/*
 * Writes a JSON object by appending straight to the caller's string, which must outlive the
 * writer. Each member method has Key put down the comma and the name, appends its value, and
 * returns the object so that calls can be chained. Close must come last and just once, as it only
 * adds the brace.
 */
#include "actions/json_object.h"

#include "core/debug_check.h"
#include "text/decimal.h"
#include "text/utf8_sequence.h"

namespace quillfen {
namespace {

void AppendEscape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

JsonObject::JsonObject(std::string& out) : out_(out) { out_ += '{'; }

JsonObject& JsonObject::String(std::string_view key, std::string_view bytes) {
  Key(key);
  AppendJsonString(out_, bytes);
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, std::uint64_t value) {
  Key(key);
  AppendDecimal(out_, value);
  return *this;
}

JsonObject& JsonObject::Signed(std::string_view key, std::int64_t value) {
  Key(key);
  // The sign goes out first, then the magnitude: -5 is 2^64 - 5 as unsigned, which inverts to 4,
  // and adding 1 gives 5.
  if (value < 0) out_ += '-';
  // The magnitude as unsigned, so that INT64_MIN has one too.
  AppendDecimal(out_, value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value));
  return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Strings(std::string_view key, std::span<const std::string> items) {
  Key(key);
  out_ += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out_ += ',';
    AppendJsonString(out_, items[i]);
  }
  out_ += ']';
  return *this;
}

void JsonObject::Close() { out_ += '}'; }

void JsonObject::Key(std::string_view key) {
  // The key is not escaped below, so a quote or backslash in it would break the string.
  QUILLFEN_ASSERT(key.find_first_of("\"\\") == std::string_view::npos);
  if (members_++ > 0) out_ += ',';
  out_ += '"';
  out_ += key;
  out_ += "\":";
}

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) {
      AppendEscape(out, 0xDC00u + byte);
      ++i;
      continue;
    }
    // Longer sequences are copied whole, so the tests below see single bytes only.
    if (length > 1) {
      out.append(bytes.substr(i, length));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      AppendEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    i += length;
  }
  out += '"';
}

}  // namespace quillfen
