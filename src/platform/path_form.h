#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillfen {

// How the system writes paths to its users and its programs. Inside the
// program every path has '/' between names and a drive's root is "C:/";
// only a path a user gives and one the program writes out are in the
// system's form: on Windows '\' between names, and "C:" (or "\\server\share")
// starts an absolute path.
enum class PathForm : std::uint8_t { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathForm kSystemPathForm = PathForm::kWindows;
#else
inline constexpr PathForm kSystemPathForm = PathForm::kPosix;
#endif

// Appends `path` (the program's form) as `form` writes it: on Windows each
// '/' becomes '\'. Windows names hold neither, so nothing else changes and
// the form goes back to the program's one to one.
inline void AppendInForm(std::string& out, std::string_view path, PathForm form = kSystemPathForm) {
  const std::size_t from = out.size();
  out.append(path);
  if (form != PathForm::kWindows) return;
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == '/') out[i] = '\\';
  }
}

}  // namespace quillfen
