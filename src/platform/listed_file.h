#pragma once

#include <cstdint>
#include <string_view>

#include "platform/row_facts.h"

namespace quillfen {

// A file a search listed, as a removal pass names it (a folder row by its
// path ending in '/').
struct ListedFile {
  std::string_view path;
  RowFacts facts;
  std::uint64_t files = 0;  // the files inside a folder row, as the search counted them
};

}  // namespace quillfen
