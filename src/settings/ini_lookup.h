#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillfen {

// INI text parsed once, for looking values up, line by line as IniLines
// takes it (so a value WithIniValues writes is the value read here). Section
// and key names compare without regard to ASCII case; bytes are kept as they
// are, whatever their encoding.
class IniLookup {
 public:
  explicit IniLookup(std::string_view text);
  ~IniLookup();
  IniLookup(IniLookup&&) noexcept;
  IniLookup& operator=(IniLookup&&) noexcept;

  // The value of `key` in `section` (its last occurrence), with the blanks
  // around it and one pair of enclosing double quotes removed; nothing when
  // either name is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

}  // namespace quillfen
