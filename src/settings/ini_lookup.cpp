#include "settings/ini_lookup.h"

#include "settings/ini_lines.h"

// Only this file instantiates the store; its char version needs no
// conversion library and passes bytes through untouched.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace quillfen {

struct IniLookup::Parsed {
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

IniLookup::IniLookup(std::string_view text) : parsed_(std::make_unique<Parsed>()) {
  // The lines are taken as the editor takes them; the store keeps each key's
  // last value and looks names up without regard to ASCII case. Keys above
  // the first header belong to the section without a name.
  std::string section;
  IniLines lines(text);
  while (const std::optional<IniLine> line = lines.Next()) {
    if (line->kind == IniLine::Kind::kSection) {
      section.assign(line->name);
    } else if (line->kind == IniLine::Kind::kEntry) {
      const std::string key(line->name);
      const std::string value(IniValueAsRead(text.substr(line->valueBegin, line->end - line->valueBegin)));
      // The store fails only when out of memory; then nothing is found.
      if (parsed_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0) {
        parsed_->ini.Reset();
        return;
      }
    }
  }
}

IniLookup::~IniLookup() = default;
IniLookup::IniLookup(IniLookup&&) noexcept = default;
IniLookup& IniLookup::operator=(IniLookup&&) noexcept = default;

std::optional<std::string> IniLookup::Find(std::string_view section, std::string_view key) const {
  const char* value = parsed_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace quillfen
