#pragma once

#include <functional>

#include "core/row_selection.h"
#include "core/search_run.h"

namespace quillfen {

// What a search hands to whoever lists its rows: the outcome and the empty
// selection made for its rows.
struct SearchListing {
  SearchOutcome outcome;
  RowSelection none;
};

// Runs `search` (RunSearch, as a caller binds it) and makes the empty
// selection for the rows it found: a walk of every row, for the thread that
// searched, so that a list takes them over in constant time. A search that
// throws (out of memory, say) lists nothing and says why in
// outcome.failure; nothing leaves this function.
SearchListing ListSearch(const std::function<SearchOutcome()>& search) noexcept;

}  // namespace quillfen
