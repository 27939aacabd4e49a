#pragma once

#include <string>
#include <string_view>

#include "platform/path_form.h"

namespace quillfen::testing {

// A text written with Linux's paths as the system shows it: on Windows each
// '/' as '\' (the texts this serves hold '/' in their paths only).
inline std::string InSystemForm(std::string_view text) {
  std::string out;
  AppendInForm(out, text);
  return out;
}

// The same inside JSON, where a '\' is escaped.
inline std::string JsonInSystemForm(std::string_view text) {
  if constexpr (kSystemPathForm == PathForm::kPosix) return std::string(text);
  std::string out;
  for (const char c : text) out += c == '/' ? std::string_view("\\\\") : std::string_view(&c, 1);
  return out;
}

}  // namespace quillfen::testing
