#include "settings/ini_text.h"

#include <algorithm>
#include <map>
#include <memory>

#include "settings/ini_splice.h"

// Only this file instantiates the parser; its char version needs no
// conversion library and passes bytes through untouched.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace quillfen {
namespace {

using Parser = CSimpleIniA;  // char, names compared without ASCII case

std::unique_ptr<Parser> Parse(std::string_view text) {
  // The parser stops at a NUL byte; a stray one must not hide the rest of
  // the file, so it ends a line instead.
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '\0', '\n');
  auto ini = std::make_unique<Parser>(/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false);
  // A value may be put in double quotes to keep blanks at its ends.
  ini->SetQuotes(true);
  if (ini->LoadData(lines.data(), lines.size()) < 0) return nullptr;
  return ini;
}

// A value as it is read back: one line.
std::string OneLine(std::string_view value) {
  return std::string(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
}

bool IsParserSpace(char c) { return c == ' ' || c == '\t'; }

// The form of a one-line value on its line. Reading trims blanks and strips
// one pair of enclosing quotes, so such values are written inside quotes.
std::string Quoted(const std::string& value) {
  const bool quote = !value.empty() && (IsParserSpace(value.front()) || IsParserSpace(value.back()) ||
                                        (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  return quote ? '"' + value + '"' : value;
}

std::string LowerAscii(const char* s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Every section, key and value, with names folded so that case does not count.
std::map<std::string, std::string> Entries(const Parser& ini) {
  std::map<std::string, std::string> entries;
  Parser::TNamesDepend sections;
  ini.GetAllSections(sections);
  for (const auto& section : sections) {
    entries.emplace(LowerAscii(section.pItem), std::string());  // an empty section counts too
    Parser::TNamesDepend keys;
    ini.GetAllKeys(section.pItem, keys);
    for (const auto& key : keys) {
      std::string name = LowerAscii(section.pItem);
      name.push_back('\0');
      name += LowerAscii(key.pItem);
      entries.emplace(std::move(name), ini.GetValue(section.pItem, key.pItem, ""));
    }
  }
  return entries;
}

// The parse of `text` with one value set as a write would set it.
std::unique_ptr<Parser> ParsedWith(std::string_view text, std::string_view section, std::string_view key,
                                   const std::string& line) {
  auto ini = Parse(text);
  if (!ini || ini->SetValue(std::string(section).c_str(), std::string(key).c_str(), line.c_str()) < 0) {
    return nullptr;
  }
  return ini;
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const auto ini = Parse(text);
  if (!ini) return std::nullopt;
  const char* value = ini->GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> WithIniValue(std::string_view text, std::string_view section,
                                        std::string_view key, std::string_view value) {
  const std::string line = OneLine(value);
  const auto expected = ParsedWith(text, section, key, line);
  if (!expected) return std::nullopt;
  std::string edited = SpliceIniValue(text, section, key, Quoted(line));
  // The line edit is kept only when it means exactly what the parser would
  // make of the change, so reads always see the value just written.
  const auto check = Parse(edited);
  if (check && Entries(*check) == Entries(*expected)) return edited;
  return RebuildWithIniValue(text, section, key, value);
}

std::optional<std::string> RebuildWithIniValue(std::string_view text, std::string_view section,
                                               std::string_view key, std::string_view value) {
  const auto ini = ParsedWith(text, section, key, OneLine(value));
  if (!ini) return std::nullopt;
  // Quote every value that needs it by hand: the parser's own quoting only
  // covers blanks at the ends, not values that are themselves in quotes.
  Parser::TNamesDepend sections;
  ini->GetAllSections(sections);
  for (const auto& s : sections) {
    Parser::TNamesDepend keys;
    ini->GetAllKeys(s.pItem, keys);
    for (const auto& k : keys) {
      const std::string stored = Quoted(ini->GetValue(s.pItem, k.pItem, ""));
      ini->SetValue(s.pItem, k.pItem, stored.c_str());
    }
  }
  ini->SetQuotes(false);
  std::string out;
  if (ini->Save(out, text.starts_with("\xEF\xBB\xBF")) < 0) return std::nullopt;
  return out;
}

}  // namespace quillfen
