#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "temp_tree.h"

namespace quillfen::testing {

// What a run wrote, as the file tests/cli/golden/NAME holds it: byte for
// byte, with the temporary folder the run searched standing as "@ROOT@/"
// (so the file is the same on every machine).
//
// With QUILLFEN_UPDATE_GOLDEN=1 in the environment the file is rewritten
// from `actual` instead and `actual` is returned: run the tests once so,
// then read the change in `git diff` before committing it.
inline std::string Golden(const std::string& name, std::string_view root, const std::string& actual) {
  constexpr std::string_view kRoot = "@ROOT@/";
  const std::string path = std::string(QUILLFEN_GOLDEN_FOLDER) + "/" + name;
  auto replaced = [](std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  const char* update = std::getenv("QUILLFEN_UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    WriteBytes(path, root.empty() ? actual : replaced(actual, root, kRoot));
    return actual;
  }
  const std::optional<std::string> golden = ReadBytes(path);
  if (!golden) {
    ADD_FAILURE() << "no golden file " << path << " (QUILLFEN_UPDATE_GOLDEN=1 writes it)";
    return {};
  }
  return root.empty() ? *golden : replaced(*golden, kRoot, root);
}

}  // namespace quillfen::testing
