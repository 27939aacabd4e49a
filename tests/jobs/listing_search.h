#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../core/list_fixture.h"
#include "jobs/job_controller.h"

namespace quillfen::testing {

// A search of `folder` for the custom masks alone, the request most tests hand the controller.
inline SearchRequest CustomSearch(std::string folder, std::string masks) {
  return {.startFolder = std::move(folder), .custom = true, .customText = std::move(masks)};
}

// A search that walks nothing and hands back `files`, in their order, as
// found in `start` (so that a removal checks them against that folder when
// it has an identity). What a test uses to give the controller a list.
inline SearchFunction Listing(std::vector<ListedFile> files, std::optional<FileIdentity> start = std::nullopt) {
  auto shared = std::make_shared<const std::vector<ListedFile>>(std::move(files));
  return [shared, start](const SearchRequest&, const LiveSearchOptions& options, const std::atomic<bool>&,
                         const std::atomic<bool>&, const std::function<void(const SearchProgress&)>&) {
    SearchOutcome outcome;
    outcome.rows = MakeRows(*shared);
    outcome.sortedBy = options.sortColumn;
    outcome.startOpened = start.has_value();
    if (start) outcome.startIdentity = *start;
    return outcome;
  };
}

}  // namespace quillfen::testing
