#pragma once

#include <cstddef>
#include <string>

#include "core/undo_pass.h"

namespace quillfen::testing {

// A trash pass of `rows` files of 10 bytes each, "0", "1", … below
// `folder`, with no places in the trash: enough for what counts and offers
// passes, not for a restore.
inline TrashPass PassOf(std::size_t rows, const std::string& folder = "/r/") {
  TrashPass pass{.rows = {}, .bytes = 10 * rows, .startFolder = folder, .startIdentity = {.device = 7, .inode = 9}};
  for (std::size_t i = 0; i < rows; ++i) {
    pass.rows.push_back(TrashedRow{.path = folder + std::to_string(i), .facts = {.bytes = 10}});
  }
  return pass;
}

}  // namespace quillfen::testing
