/*
 * Builds the names of temporary files and recognises them again, so the format written by one
 * function must stay the one the other accepts.
 */
#include "settings/temporary_name.h"

#include <cstdio>

namespace quillfen {
namespace {

constexpr std::size_t kHexDigits = 8;
constexpr std::string_view kTempSuffix = ".tmp";

}  // namespace

std::string TemporaryNameOf(std::string_view name, std::uint32_t random) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random));
  return "." + std::string(name) + suffix;
}

bool IsTemporaryOf(std::string_view candidate, std::string_view name) {
  // For "Setting.ini" head is 13, so a match has 13 + 8 + 4 = 25 bytes; checking the size first
  // keeps the indexing below in range.
  const std::size_t head = 1 + name.size() + 1;  // ".NAME."
  if (candidate.size() != head + kHexDigits + kTempSuffix.size()) return false;
  if (candidate[0] != '.' || candidate.substr(1, name.size()) != name || candidate[head - 1] != '.') {
    return false;
  }
  if (!candidate.ends_with(kTempSuffix)) return false;
  for (const char c : candidate.substr(head, kHexDigits)) {
    // Upper-case digits are refused because %08x writes lower case.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace quillfen
