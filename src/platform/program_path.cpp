/*
 * Finds the program's folder by reading its /proc/self/exe link, falling back to "./" if that
 * fails.
 */
#include "platform/program_path.h"

#include <filesystem>
#include <system_error>

namespace quillfen {

std::string ProgramFolder() {
  std::error_code error;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).native();
  if (error) return "./";
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace quillfen
