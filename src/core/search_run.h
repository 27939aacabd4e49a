#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/built_in_masks.h"
#include "core/evidence_check.h"
#include "core/parallel_walk.h"
#include "core/result_row.h"
#include "core/row_order.h"
#include "core/sort_column.h"
#include "platform/git_repositories.h"
#include "platform/wildcard_mask.h"

namespace quillfen {

// What the rows of a search must carry beside their paths.
enum class RowFigures : std::uint8_t {
  // Size, disk usage, identity, stamp and time, read for every matched file:
  // what the window's list, a total, a sort by size or time, the idle filter
  // and a removal read.
  kAll,
  // Nothing a stat gives: a matched file's row holds its path alone (its
  // figures zero, its identity unknown), read from the folder's listing
  // without one call more; for a listing that prints paths only, in path
  // order. Folder rows are still counted whole: the count finds what
  // guards them.
  kNamesOnly,
};

// What a search is asked once, when it starts.
struct SearchRequest {
  std::string startFolder;  // ends with '/'
  bool custom = false;      // whether customText supplies masks
  std::string customText;   // one mask, or several separated by ';'
  // Whether the walk keeps to the start folder's file system (WalkSettings).
  bool oneFileSystem = false;
  // Lists only rows whose project has been idle at least this many days
  // (ProjectActivity); 0 lists every row and reads no time it need not.
  int idleDays = 0;
  // Whether the rows' files are stat'ed; kNamesOnly with an idle filter
  // still reads the times the filter needs.
  RowFigures figures = RowFigures::kAll;
  // Whether the built-in ticks stay as they are when the search starts (the
  // command line's do): then a mask unticked is never matched, since it
  // could add nothing, rather than matched in case a tick comes.
  bool ticksFixed = false;
  // Whether Git ignores a path (a full path; a folder's ends in '/'): asked
  // for folders a ":git-ignored" condition names, and for every folder row's
  // evidence, from any of the walk's threads. Null: the search asks the
  // repositories it opens itself (a test gives its own).
  GitIgnoredQuery ignoredByGit = {};
};

// The options a search reads while it runs, mirrored from the window's
// check boxes as they change; any thread may set them at any time.
struct LiveSearchOptions {
  std::array<std::atomic<bool>, kBuiltInMasks.size()> builtInTicked{};  // kBuiltInMasks, in order
  std::atomic<bool> subfolders{true};
  std::atomic<SortColumn> sortColumn{SortColumn::kName};
};

struct SearchProgress {
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;
  std::uint64_t filesFound = 0;  // files matching a mask in use at the time
  std::uint64_t bytesFound = 0;
  bool bytesKnown = true;            // false where the search reads no size (RowFigures::kNamesOnly)
  std::string currentFolder;         // a folder being read, full path
  std::uint64_t filesInFolders = 0;  // files read inside matched folders, which count whole
};

// What a search came to besides its rows: what the front ends tell of it,
// and what the window keeps of it once the rows are in its list.
struct SearchSummary {
  std::uint64_t foldersRead = 0;
  std::uint64_t unreadable = 0;  // folders that could not be read
  std::string firstUnreadable;   // full path of one of them
  int firstUnreadableError = 0;  // the errno value that made it unreadable
  bool stopped = false;
  bool startInTrash = false;  // the folder is a trash or lies in one, so nothing was searched
  // Why the search failed (running out of memory, say); it then lists nothing.
  std::optional<std::string> failure;
  // Matched folders a stop caught before every folder below them was read:
  // their rows are left out, as their sizes would fall short.
  std::uint64_t foldersUncounted = 0;
  // Rows left out because their project was active within the idle days.
  std::uint64_t heldBackActive = 0;
};

struct SearchOutcome {
  ResultRows rows;  // sorted ascending by `sortedBy`
  SortColumn sortedBy = SortColumn::kName;
  bool startOpened = false;
  FileIdentity startIdentity;  // of the folder searched, when it could be opened
  SearchSummary summary;
};

class MaskVisitor;

// What one search finds as its walk runs: each worker's visitor matches every
// file against every candidate mask at once (the custom items, and every
// built-in mask, ticked or not: a box ticked during the walk must still find
// what a walk of its own would have found), and keeps its rows apart from the
// other workers'. After the walk, List puts them in the masks' order.
class SearchFinds final : public WalkVisitorFactory {
 public:
  // Both must outlive the finds.
  SearchFinds(const SearchRequest& request, const LiveSearchOptions& options);
  ~SearchFinds();
  SearchFinds(const SearchFinds&) = delete;
  SearchFinds& operator=(const SearchFinds&) = delete;

  WalkVisitor& MakeVisitor() override;

  // The search's progress, from its walk's; from any thread.
  SearchProgress Progress(const WalkProgress& walked) const;

  // The search's outcome from its walk's, once the walk is over. Unless the
  // search was abandoned or the walk failed, the rows are taken out of the
  // visitors (each mask's turn, with the ticks and the subfolder option as
  // they are now) and sorted by the sort column read now.
  SearchOutcome List(const WalkOutcome& walked, bool stopped, bool abandoned);

  // How many blocks of rows the visitors hold: none once List has copied
  // the rows out (an unticked mask's too), so that the list's rows are the
  // only copy while they are sorted.
  std::size_t RowBlocksHeld() const;

 private:
  void TakeNewest(std::vector<ResultRow>& rows) const;
  friend class MaskVisitor;

  const SearchRequest& request_;
  const LiveSearchOptions& options_;
  std::size_t customCount_ = 0;
  std::vector<WildcardMask> masks_;  // the custom items, then every built-in mask
  // Those of masks_ a file is matched against: every one, or with the ticks
  // fixed, the custom items and the built-in masks ticked.
  std::vector<std::size_t> tried_;
  // A custom item naming folders: its index in masks_, its name, and what
  // else must hold (nothing: the name is enough).
  struct FolderRule {
    std::size_t index = 0;
    WildcardMask mask;
    std::vector<EvidenceCheck> checks;
  };
  // The items naming folders to list, and those naming folders never entered
  // (which list nothing).
  std::vector<FolderRule> folderMasks_;
  std::vector<FolderRule> neverEntered_;
  // What the file masks with conditions need beside a file, by index in
  // masks_ (empty when none has any), and the length of each one's stem suffix.
  struct FileRule {
    std::vector<EvidenceCheck> checks;
    std::size_t stemSuffix = 0;
  };
  std::vector<FileRule> fileRules_;
  std::vector<std::unique_ptr<MaskVisitor>> visitors_;
  // Files matching a mask in use at the time, and their bytes, so far.
  std::atomic<std::uint64_t> filesFound_{0};
  std::atomic<std::uint64_t> bytesFound_{0};
  // The repositories the search asks, each opened once (by the guards
  // after the walk, and by any worker asking whether Git ignores a folder).
  GitRepositories git_;
  // The request's ignoredByGit, or one asking git_: never null.
  std::function<bool(std::string_view path, bool folder)> ignoredByGit_;
};

// Stands between a search's walk and its visitors: given the search's own
// maker of visitors, returns the one the walk is to use, which must hand
// every call on to a visitor `finds` made and outlive the search. A test
// holds the walk at a file of its choosing through one.
using WalkVisitorWrapper = std::function<WalkVisitorFactory&(WalkVisitorFactory& finds)>;

// Lists, from one walk of `request.startFolder`, the rows that walking it
// once per mask would give: the custom items, then each built-in mask that
// is ticked when its turn comes after the walk (an unticked one adds
// nothing; with subfolders off, only its rows from the start folder itself).
// Whether a folder's subfolders are read is decided as that folder is left.
// The rows are sorted ascending by the sort column read at the end. Setting
// `stop` ends the walk early and lists what was found, but for matched
// folders whose count it cut short (`foldersUncounted`); setting `abandon`
// as well skips the listing. A walk that fails lists nothing and says why
// in `failure`; what fails after the walk (sorting, say) is thrown. `wrap`,
// when given, stands between the walk and the search's visitors.
SearchOutcome RunSearch(const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                        const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress,
                        const WalkSettings& walk = {}, const WalkVisitorWrapper& wrap = {});

}  // namespace quillfen
