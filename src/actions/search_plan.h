#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "core/built_in_masks.h"
#include "core/search_run.h"
#include "settings/user_choices.h"

namespace quillfen {

// A search made ready from the user's choices: the request, and what its
// live options start as.
struct SearchPlan {
  SearchRequest request;
  std::array<bool, kBuiltInMasks.size()> builtInTicked{};
  bool subfolders = true;
};

// Why a search is not made; SearchRefusalText words it.
struct SearchRefusal {
  enum class Kind { NoFolder, NoType, MissingFolder };
  Kind kind = Kind::NoFolder;
  // The folder as the user gave it, blanks trimmed (empty for NoFolder).
  std::string folder = {};
};

// The search of `folder` (as typed: blanks and control characters around it
// are trimmed, and a '/' ends it) for the masks `choices` tick, its custom
// text read once, or why there is none: in this order, no folder, no mask
// ticked, and no such folder (FolderMissing). Both front ends refuse a
// folder that is not there alike, in the same words.
std::variant<SearchPlan, SearchRefusal> PlanSearch(const UserChoices& choices, std::string_view folder);

// The choices of a search for `masks` alone (in the custom field's
// syntax): every built-in mask unticked.
UserChoices ChoicesForMasks(std::string masks, bool subfolders);

// Sets the live options a search starts with: the plan's ticks and
// subfolder choice, and the column its rows are sorted by.
void StartLiveOptions(const SearchPlan& plan, SortColumn sortColumn, LiveSearchOptions& live);

// Whether `folder` is surely not a folder: nothing there, or a file. One that
// cannot be looked at (a parent without permission) is left to the search,
// which says why it could not be read.
bool FolderMissing(const std::string& folder);

}  // namespace quillfen
