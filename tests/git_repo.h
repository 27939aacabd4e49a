#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace quillfen::testing {

// Runs `git ARGS` in `folder` (quietly, with no user's configuration in the
// way): true when it succeeded. Tests make real repositories with it.
inline bool RunGit(const std::string& folder, const std::string& args) {
  const std::string command = "env GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git -C '" + folder + "' " +
                              args + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Whether the `git` program is there; a test that needs it skips without.
inline bool HaveGit() { return std::system("git --version >/dev/null 2>&1") == 0; }

}  // namespace quillfen::testing
