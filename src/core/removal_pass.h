#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/result_list.h"
#include "platform/file_removal.h"

namespace quillfen {

struct RemovalFailure {
  std::string path;   // the file that could not be removed (raw bytes)
  std::string error;  // the system's text for the user
};

struct RemovalOutcome {
  std::size_t removed = 0;
  std::optional<RemovalFailure> failure;  // set when the pass stopped early
};

using RemoveFunction = std::function<RemovalResult(const std::string& path, bool recycle)>;

// Removes the selected rows' files from the top of the list down, one call per
// file, asking `recycleTicked` afresh for each. The first failure ends the pass;
// that row and every selected row below it stay, still selected. The list is
// re-sorted ascending at the end, also when nothing was selected.
RemovalOutcome RunRemovalPass(ResultList& list, const std::function<bool()>& recycleTicked,
                              const RemoveFunction& remove = RemoveFile);

}  // namespace quillfen
