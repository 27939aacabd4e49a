#include "actions/search_plan.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/start_folder.h"
#include "text/blank_trim.h"
#ifdef _WIN32
#include "platform/windows/wide_text.h"
#endif

namespace quillfen {

std::variant<SearchPlan, SearchRefusal> PlanSearch(const UserChoices& choices, std::string_view folder) {
  const std::string trimmed(TrimControlsAndSpaces(folder));
  if (trimmed.empty()) return SearchRefusal{.kind = SearchRefusal::Kind::NoFolder};
  bool anyType = choices.custom;
  for (const bool ticked : choices.masks) anyType = anyType || ticked;
  if (!anyType) return SearchRefusal{.kind = SearchRefusal::Kind::NoType, .folder = trimmed};
  // A folder that is not there would only give an empty list and a line
  // saying it could not be read: the refusal says what is wrong instead.
  if (FolderMissing(trimmed)) {
    return SearchRefusal{.kind = SearchRefusal::Kind::MissingFolder, .folder = trimmed};
  }
  return SearchPlan{
      .request = {.startFolder = WithTrailingSeparator(trimmed),
                  .custom = choices.custom,
                  .customText = choices.customType,
                  .oneFileSystem = choices.oneFileSystem,
                  .idleDays = choices.idleDays},
      .builtInTicked = choices.masks,
      .subfolders = choices.searchSubdir,
  };
}

UserChoices ChoicesForMasks(std::string masks, bool subfolders) {
  UserChoices choices;
  choices.masks = {};
  choices.searchSubdir = subfolders;
  choices.custom = true;
  choices.customType = std::move(masks);
  return choices;
}

void StartLiveOptions(const SearchPlan& plan, SortColumn sortColumn, LiveSearchOptions& live) {
  for (std::size_t i = 0; i < plan.builtInTicked.size(); ++i) live.builtInTicked[i] = plan.builtInTicked[i];
  live.subfolders = plan.subfolders;
  live.sortColumn = sortColumn;
}

bool FolderMissing(const std::string& folder) {
  std::error_code error;
#ifdef _WIN32
  // The folder's UTF-16 form: a narrow path would be read in the ANSI code
  // page, which cannot hold every name.
  const auto status = std::filesystem::status(std::filesystem::path(SystemPath(folder)), error);
#else
  const auto status = std::filesystem::status(folder, error);
#endif
  if (error) return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  return !std::filesystem::is_directory(status);
}

}  // namespace quillfen
