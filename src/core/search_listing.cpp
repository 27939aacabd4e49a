#include "core/search_listing.h"

#include <exception>

#include "core/failure_reason.h"

namespace quillfen {

SearchListing ListSearch(const std::function<SearchOutcome()>& search) noexcept {
  SearchListing listing;
  try {
    listing.outcome = search();
    listing.none = RowSelection(listing.outcome.rows.rows, &listing.outcome.rows.links);
  } catch (...) {
    // By now unwound and freed: the search lists nothing and says why.
    listing.outcome = SearchOutcome{};
    listing.none = {};
    listing.outcome.summary.failure = FailureReason(std::current_exception());
  }
  return listing;
}

}  // namespace quillfen
