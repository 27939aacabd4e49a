#include "core/search_run.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "core/built_in_masks.h"
#include "core/custom_mask_list.h"
#include "core/debug_check.h"
#include "core/evidence_check.h"
#include "core/mask_kind.h"
#include "core/project_activity.h"
#include "core/row_guards.h"
#include "platform/evidence_probe.h"
#include "platform/memory_return.h"
#include "platform/wildcard_mask.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

// Rows gathered in blocks that never move or double: a large search holds
// no spare half-empty vectors at its peak. A block's room is reserved, not
// filled: each row is written once, as it is found. Blocks grow to 16Ki
// rows: each large one is a mapping of its own, made and unmade with the
// address space locked against the other workers' page faults, so fewer
// of them take less of the walk's time.
class RowBlocks {
 public:
  void push_back(const ResultRow& row) {
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      const std::size_t capacity = blocks_.empty() ? 64 : std::min<std::size_t>(blocks_.back().capacity() * 2, 16384);
      blocks_.emplace_back().reserve(capacity);
    }
    blocks_.back().push_back(row);
  }
  // Appends every row to `out` and frees the blocks as it goes.
  void MoveTo(std::vector<ResultRow>& out) {
    for (std::vector<ResultRow>& block : blocks_) {
      out.insert(out.end(), block.begin(), block.end());
      block = {};
    }
    blocks_.clear();
  }
  std::size_t BlockCount() const { return blocks_.size(); }
  std::size_t size() const {
    std::size_t total = 0;
    for (const std::vector<ResultRow>& block : blocks_) total += block.size();
    return total;
  }

 private:
  std::vector<std::vector<ResultRow>> blocks_;
};

std::vector<std::string> CustomMasks(const SearchRequest& request) {
  std::vector<std::string> masks;
  if (!request.custom) return masks;
  if (request.customText.find(';') != std::string::npos) {
    for (const std::string& item : SplitCustomTypes(request.customText))
      masks.emplace_back(TrimControlsAndSpaces(item));
  } else {
    masks.emplace_back(TrimControlsAndSpaces(request.customText));
  }
  return masks;
}

// Removes the folder rows whose path is one of `paths`; returns how many of
// `paths` had a row (a folder two masks matched has two, sharing its path).
std::uint64_t DropRows(std::vector<ResultRow>& rows, std::vector<const char*>& paths) {
  std::sort(paths.begin(), paths.end());
  std::vector<bool> dropped(paths.size());
  std::erase_if(rows, [&](const ResultRow& row) {
    if (!row.folder) return false;
    const auto at = std::lower_bound(paths.begin(), paths.end(), row.path);
    if (at == paths.end() || *at != row.path) return false;
    dropped[static_cast<std::size_t>(at - paths.begin())] = true;
    return true;
  });
  return static_cast<std::uint64_t>(std::count(dropped.begin(), dropped.end(), true));
}

}  // namespace

// One worker's finds: per mask, the rows of the start folder itself and the rest.
class MaskVisitor final : public WalkVisitor {
 public:
  explicit MaskVisitor(SearchFinds& finds)
      : finds_(finds),
        startRows_(finds.masks_.size()),
        deeperRows_(finds.masks_.size()),
        // The idle filter reads each row's time, whatever the rows carry.
        namesOnly_(finds.request_.figures == RowFigures::kNamesOnly && finds.request_.idleDays == 0) {
    if (finds.request_.idleDays > 0) activity_.emplace(finds.request_.startFolder);
  }

  void File(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) override {
    NoteGuardSign(folder, entry.name);
    NoteProjectMarker(folder, entry.name);
    const std::vector<WildcardMask>& masks = finds_.masks_;
    matched_.clear();
    for (const std::size_t m : finds_.tried_) {
      if (masks[m].Matches(entry.name)) matched_.push_back(m);
    }
    if (!matched_.empty() && !finds_.fileRules_.empty()) KeepFileEvidence(dir, entry.name);
    if (matched_.empty()) {
      NoteProjectFile(folder, dir, entry);
      return;
    }
    if (namesOnly_) {
      AddRows(folder, StoreRow(paths_, {}, FolderPath(folder), entry.name));
      return;
    }
    const auto stat = StatEntry(dir, entry);
    if (!stat) return;  // gone since it was listed
    // Only a file with several links needs more than its row: what removing
    // it frees depends on where its other links are.
    const bool linked = stat->regular && stat->links > 1;
    const ResultRow row = StoreRow(paths_,
                                   {.facts = {.bytes = stat->bytes,
                                              .identity = stat->identity,
                                              .stamp = stat->stamp,
                                              .modified = stat->modified,
                                              .disk = stat->diskBytes},
                                    .linked = linked},
                                   FolderPath(folder), entry.name);
    if (activity_) activity_->Row(row.path, stat->modified);
    if (linked)
      fileLinks_.emplace_back(row.path, LinkedFile{.identity = stat->identity,
                                                   .disk = stat->diskBytes,
                                                   .links = stat->links,
                                                   .inside = 1});
    AddRows(folder, row);
  }

  bool Descend() override { return finds_.options_.subfolders.load(std::memory_order_relaxed); }

  SubfolderChoice Subfolder(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) override {
    NoteGuardSign(folder, entry.name);
    NoteProjectMarker(folder, entry.name);
    // Conditions are looked at only for a folder whose name a mask with
    // conditions matched; the probe opens nothing until one needs it.
    EvidenceProbe probe(dir, entry.name.data());
    FolderEvidence evidence;
    bool pathMade = false;
    const auto makePath = [&] {
      if (!pathMade) scratch_.assign(FolderPath(folder)).append(entry.name).push_back('/');
      pathMade = true;
      return std::string_view(scratch_);
    };
    for (const SearchFinds::FolderRule& rule : finds_.neverEntered_) {
      if (!rule.mask.Matches(entry.name)) continue;
      if (rule.checks.empty() || CheckFolder(rule.checks, probe, makePath(), finds_.ignoredByGit_, evidence))
        return {.skip = true};
    }
    evidence = {};  // what kept no folder out is no reason to list it
    matched_.clear();
    for (const SearchFinds::FolderRule& rule : finds_.folderMasks_) {
      if (!rule.mask.Matches(entry.name)) continue;
      if (rule.checks.empty() || CheckFolder(rule.checks, probe, makePath(), finds_.ignoredByGit_, evidence))
        matched_.push_back(rule.index);
    }
    if (matched_.empty()) return {};
    // Its identity and time, which removal compares (one call for each
    // matched folder, not for every folder).
    const auto stat = StatEntry(dir, entry);
    if (!stat) return {.skip = true};  // gone since it was listed
    // Its size is known once the walk is over: List fills it in.
    const ResultRow row = StoreRow(
        paths_, {.facts = {.identity = stat->identity, .stamp = stat->stamp, .modified = stat->modified}, .folder = true},
        makePath());
    AddRows(folder, row);
    FolderTally& tally = tallies_.emplace_back();
    folderRows_.push_back({.path = row.path,
                           .tally = &tally,
                           .evidence = std::move(evidence),
                           .modified = stat->modified});
    return {.tally = &tally};
  }

  // Adds what the folder rows hold to `table`, and their files with several
  // links and those of the file rows to `links`, once the walk is over; the
  // paths of folder rows whose count a stop cut short go to `unfinished`
  // instead.
  void AddFolders(FolderTable& table, LinkTable& links, std::vector<const char*>& unfinished) const {
    for (const auto& [path, file] : fileLinks_) links.Add(path, file);
    for (const FolderRow& row : folderRows_) {
      if (row.tally->Complete()) {
        FolderContents contents = row.tally->Contents();
        contents.evidence = row.evidence;
        table.Add(row.path, contents);
        for (const LinkedFile& file : row.tally->Linked()) links.Add(row.path, file);
      } else {
        unfinished.push_back(row.path);
      }
    }
  }

  // What this worker saw of its folders' projects, its folder rows' times
  // among it (their tallies are complete once the walk is over); null when
  // the search has no idle filter.
  const ActivityNotes* Activity() {
    if (!activity_) return nullptr;
    for (const FolderRow& row : folderRows_) {
      const std::int64_t newest = row.tally->Newest();
      activity_->Row(row.path, newest == kUnknownModified ? row.modified : newest);
    }
    return &*activity_;
  }

  // The newest time met below each folder row whose count is complete, by
  // its path pointer, once the walk is over.
  void AddNewest(std::vector<std::pair<const char*, std::int64_t>>& newest) const {
    for (const FolderRow& row : folderRows_) {
      if (row.tally->Complete()) newest.emplace_back(row.path, row.tally->Newest());
    }
  }

  // What this worker met that guards rows.
  void AddGuardSigns(GuardSigns& signs) const {
    for (const std::string& folder : keepFolders_) signs.keepFolders.push_back(folder);
    signs.gitSeen = signs.gitSeen || gitSeen_;
  }

  // Whether a file of this worker's matched two masks or more.
  bool MatchedTwice() const { return matchedTwice_; }

  std::size_t Count(std::size_t mask, bool deeper) const {
    return startRows_[mask].size() + (deeper ? deeperRows_[mask].size() : 0);
  }
  std::size_t BlocksHeld() const {
    std::size_t held = 0;
    for (const RowBlocks& rows : startRows_) held += rows.BlockCount();
    for (const RowBlocks& rows : deeperRows_) held += rows.BlockCount();
    return held;
  }
  // Frees the rows once they are copied out.
  void FreeRows() {
    for (RowBlocks& rows : startRows_) rows = {};
    for (RowBlocks& rows : deeperRows_) rows = {};
  }
  void MoveStartRows(std::size_t mask, std::vector<ResultRow>& out) { startRows_[mask].MoveTo(out); }
  void MoveDeeperRows(std::size_t mask, std::vector<ResultRow>& out) { deeperRows_[mask].MoveTo(out); }
  // Frees what is left of the rows and hands the paths over.
  PathStore TakePaths() {
    startRows_.clear();
    deeperRows_.clear();
    return std::move(paths_);
  }

 private:
  SearchFinds& finds_;
  PathStore paths_;
  std::vector<RowBlocks> startRows_;
  std::vector<RowBlocks> deeperRows_;
  const bool namesOnly_;  // matched files are not stat'ed
  const WalkFolder* folder_ = nullptr;  // whose path `folderPath_` holds
  std::string folderPath_;
  std::vector<std::size_t> matched_;
  static constexpr std::uint64_t kSayEvery = 256;
  std::uint64_t unsaidFiles_ = 0;  // found here and not yet in the search's progress
  std::uint64_t unsaidBytes_ = 0;
  bool matchedTwice_ = false;
  std::string scratch_;
  std::deque<FolderTally> tallies_;  // of the folders matched here, read by every worker
  struct FolderRow {
    const char* path;
    FolderTally* tally;
    FolderEvidence evidence;
    std::int64_t modified;  // the folder's own time, for one holding no file
  };
  std::vector<FolderRow> folderRows_;
  std::optional<ActivityNotes> activity_;  // only with an idle filter
  std::vector<LinkTable::Entry> fileLinks_;  // the matched files with several links
  std::deque<std::string> keepFolders_;  // folders met holding a `.quillfen-keep`
  bool gitSeen_ = false;                 // a `.git` was met

  // A `.git` or a `.quillfen-keep` among a folder's entries, which guard rows.
  void NoteGuardSign(const WalkFolder& folder, std::string_view name) {
    if (name == ".git") gitSeen_ = true;
    if (name == kKeepFileName) keepFolders_.push_back(FolderPath(folder));
  }

  // A build file or a `.git` makes the folder a project's root.
  void NoteProjectMarker(const WalkFolder& folder, std::string_view name) {
    if (activity_ && IsProjectMarker(name)) activity_->Marker(FolderPath(folder));
  }

  // A file no mask matched is the project's own: its time is its activity
  // (one more statx, so only with an idle filter).
  void NoteProjectFile(const WalkFolder& folder, NativeHandle dir, const DirEntry& entry) {
    if (!activity_) return;
    if (const auto stat = StatEntry(dir, entry)) activity_->File(FolderPath(folder), stat->modified);
  }

  // Leaves in `matched_` the masks whose conditions, if any, hold for the
  // file `name` of the open folder `dir`.
  void KeepFileEvidence(NativeHandle dir, std::string_view name) {
    std::erase_if(matched_, [&](std::size_t m) {
      if (m >= finds_.fileRules_.size() || finds_.fileRules_[m].checks.empty()) return false;
      const SearchFinds::FileRule& rule = finds_.fileRules_[m];
      return !CheckFile(rule.checks, dir, name, rule.stemSuffix);
    });
  }

  // Adds what this worker found since it last said so to the search's
  // progress: every kSayEvery files and at each folder, so that the workers
  // do not all write the same counters for every file.
  void SayFound() {
    finds_.filesFound_.fetch_add(unsaidFiles_, std::memory_order_relaxed);
    finds_.bytesFound_.fetch_add(unsaidBytes_, std::memory_order_relaxed);
    unsaidFiles_ = 0;
    unsaidBytes_ = 0;
  }

  const std::string& FolderPath(const WalkFolder& folder) {
    if (folder_ != &folder) {
      if (unsaidFiles_ > 0) SayFound();
      folder_ = &folder;
      folderPath_ = finds_.request_.startFolder;
      folder.AppendRelativePath(folderPath_);
    }
    return folderPath_;
  }

  // Files `row` under each mask in `matched_`.
  void AddRows(const WalkFolder& folder, const ResultRow& row) {
    auto& rows = folder.depth() == 0 ? startRows_ : deeperRows_;
    matchedTwice_ = matchedTwice_ || matched_.size() > 1;
    bool inUse = false;
    for (std::size_t m : matched_) {
      rows[m].push_back(row);
      inUse = inUse || m < finds_.customCount_ ||
              finds_.options_.builtInTicked[m - finds_.customCount_].load(std::memory_order_relaxed);
    }
    if (inUse) {
      ++unsaidFiles_;
      unsaidBytes_ += row.bytes;
      if (unsaidFiles_ == kSayEvery) SayFound();
    }
  }
};

SearchFinds::SearchFinds(const SearchRequest& request, const LiveSearchOptions& options)
    : request_(request),
      options_(options),
      ignoredByGit_(request.ignoredByGit ? request.ignoredByGit : IgnoredByGit(git_)) {
  const std::vector<std::string> custom = CustomMasks(request);
  customCount_ = custom.size();
  masks_.reserve(custom.size() + kBuiltInMasks.size());
  // A custom item naming folders takes its place among the file masks with
  // one that matches no file, so that its rows keep its turn.
  for (const std::string& mask : custom) {
    const ParsedMask parsed = ParseMask(mask);
    if (parsed.kind == ParsedMask::Kind::kFile) {
      if (!parsed.conditions.empty()) {
        // '%' is allowed only after a leading '*' (ParseMask): the stem is
        // the name without what follows that '*'.
        fileRules_.resize(masks_.size() + 1);
        fileRules_.back() = {.checks = CompileChecks(parsed.conditions), .stemSuffix = parsed.name.size() - 1};
      }
      masks_.emplace_back(parsed.name);
      continue;
    }
    const std::size_t index = masks_.size();
    masks_.emplace_back("/");
    if (parsed.name.empty()) continue;  // "/" or "!/": no folder has an empty name
    FolderRule rule{.index = index, .mask = WildcardMask(parsed.name), .checks = CompileChecks(parsed.conditions)};
    if (parsed.kind == ParsedMask::Kind::kFolder) {
      folderMasks_.push_back(std::move(rule));
    } else {
      neverEntered_.push_back(std::move(rule));
    }
  }
  for (const BuiltInMask& builtIn : kBuiltInMasks) masks_.emplace_back(builtIn.mask);
  for (std::size_t m = 0; m < masks_.size(); ++m) {
    if (!request.ticksFixed || m < customCount_ || options.builtInTicked[m - customCount_].load())
      tried_.push_back(m);
  }
}

SearchFinds::~SearchFinds() = default;

std::size_t SearchFinds::RowBlocksHeld() const {
  std::size_t held = 0;
  for (const auto& visitor : visitors_) held += visitor->BlocksHeld();
  return held;
}

WalkVisitor& SearchFinds::MakeVisitor() { return *visitors_.emplace_back(std::make_unique<MaskVisitor>(*this)); }

SearchProgress SearchFinds::Progress(const WalkProgress& walked) const {
  return {.foldersRead = walked.foldersRead,
          .unreadable = walked.unreadable,
          .filesFound = filesFound_.load(std::memory_order_relaxed),
          .bytesFound = bytesFound_.load(std::memory_order_relaxed),
          .bytesKnown = request_.figures == RowFigures::kAll || request_.idleDays > 0,
          .currentFolder = request_.startFolder + walked.currentFolder,
          .filesInFolders = walked.filesCounted};
}

// A folder row's time is the newest of its own and of what its count met.
void SearchFinds::TakeNewest(std::vector<ResultRow>& rows) const {
  std::vector<std::pair<const char*, std::int64_t>> newest;
  for (const auto& visitor : visitors_) visitor->AddNewest(newest);
  std::sort(newest.begin(), newest.end());
  for (ResultRow& row : rows) {
    if (!row.folder) continue;
    const auto at = std::lower_bound(newest.begin(), newest.end(), std::pair{row.path, kUnknownModified});
    if (at != newest.end() && at->first == row.path) row.SetModified(std::max(row.Modified(), at->second));
  }
}

SearchOutcome SearchFinds::List(const WalkOutcome& walked, bool stopped, bool abandoned) {
  SearchOutcome outcome;
  outcome.startOpened = walked.opened;
  outcome.startIdentity = walked.startIdentity;
  outcome.summary.foldersRead = walked.foldersRead;
  outcome.summary.unreadable = walked.unreadable;
  if (walked.unreadable > 0) {
    outcome.summary.firstUnreadable = request_.startFolder + walked.firstUnreadable.path;
    outcome.summary.firstUnreadableError = walked.firstUnreadable.error;
  }
  if (!walked.opened) {  // a start folder that is missing or locked is worth saying so
    outcome.summary.unreadable = 1;
    outcome.summary.firstUnreadable = request_.startFolder;
    outcome.summary.firstUnreadableError = walked.openError;
  }
  outcome.summary.stopped = walked.stopped || stopped;
  outcome.summary.startInTrash = walked.startInTrash;
  // A failed walk lists nothing: unlike a stop, which the user asked for, a
  // failure may have skipped any part of the tree, so its rows could not be
  // told from a complete list. They are freed with the visitors.
  outcome.summary.failure = walked.failure;
  if (abandoned || outcome.summary.failure) return outcome;

  // Each mask's turn, in order; the ticks and the subfolder option as they are now.
  std::vector<std::size_t> turns;
  for (std::size_t m = 0; m < customCount_; ++m) turns.push_back(m);
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) {
    if (options_.builtInTicked[k].load()) turns.push_back(customCount_ + k);
  }
  std::vector<bool> deeper(turns.size());
  for (std::size_t t = 0; t < turns.size(); ++t) deeper[t] = options_.subfolders.load();
  std::vector<ResultRow>& rows = outcome.rows.rows;
  // What the walk freed goes back to the system first (a millisecond or
  // two): the copy below then rises from what the rows hold, not from the
  // walk's leavings. Every row is copied into one vector reserved once, each
  // block freed as soon as its rows are copied: the rows are held twice for
  // one block at most. A listing of paths in path order then puts them in
  // that order in place (PutInPathOrder), from the order the workers found
  // them in, folder by folder; what follows keeps their order and ranks.
  outcome.sortedBy = options_.sortColumn.load();
  const bool inPathOrder = outcome.sortedBy == SortColumn::kName && request_.figures == RowFigures::kNamesOnly;
  ReturnFreedMemory();
  std::size_t total = 0;
  for (std::size_t t = 0; t < turns.size(); ++t) {
    for (const auto& visitor : visitors_) total += visitor->Count(turns[t], deeper[t]);
  }
  rows.reserve(total);
  for (std::size_t t = 0; t < turns.size(); ++t) {
    for (const auto& visitor : visitors_) visitor->MoveStartRows(turns[t], rows);
    if (!deeper[t]) continue;
    for (const auto& visitor : visitors_) visitor->MoveDeeperRows(turns[t], rows);
  }
  // A turn not listed, or rows below the start folder without subfolders,
  // are freed now rather than with the visitors.
  for (const auto& visitor : visitors_) visitor->FreeRows();
  ReturnFreedMemory();  // the blocks just freed
  if (inPathOrder) PutInPathOrder(rows, outcome.rows.ranked);
  FolderTable& folders = outcome.rows.folders;
  std::vector<const char*> unfinished;
  LinkTable& links = outcome.rows.links;
  for (const auto& visitor : visitors_) visitor->AddFolders(folders, links, unfinished);
  folders.Seal();
  links.Seal();
  if (!unfinished.empty()) {
    // Only a stop leaves a count unfinished. Such a row would show too small
    // a size, and a removal would ask about too few files: it is left out,
    // and the outcome says how many were.
    QUILLFEN_ASSERT(outcome.summary.stopped);
    outcome.summary.foldersUncounted = DropRows(rows, unfinished);
  }
  if (!folders.empty()) {
    for (ResultRow& row : rows) {
      if (const FolderContents* contents = row.folder ? folders.Find(row.path) : nullptr) {
        row.bytes = contents->bytes;
        row.SetDisk(contents->disk);
        row.linked = !links.empty() && !links.Find(row.path).empty();
      }
    }
    TakeNewest(rows);
  }
  if (request_.idleDays > 0) {
    std::vector<const ActivityNotes*> notes;
    for (const auto& visitor : visitors_) notes.push_back(visitor->Activity());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    outcome.summary.heldBackActive = DropActiveRows(rows, notes, request_.startFolder, request_.idleDays, now.count());
  }
  GuardSigns signs{
      .startFolder = request_.startFolder, .keepFolders = {}, .gitSeen = false, .complete = !outcome.summary.stopped};
  for (const auto& visitor : visitors_) visitor->AddGuardSigns(signs);
  outcome.rows.guards = GuardRows(rows, folders, signs, git_);
  // Without a repository at or above the start folder and no `.git` met
  // below it (in a walk that saw everything), Git ignores nothing here: it
  // is not asked.
  if (request_.ignoredByGit || !signs.complete || signs.gitSeen ||
      git_.Find(request_.startFolder).repository != nullptr)
    NoteGitIgnored(rows, folders, ignoredByGit_);
  for (const auto& visitor : visitors_) {
    outcome.rows.mayRepeat = outcome.rows.mayRepeat || visitor->MatchedTwice();
    outcome.rows.paths.Adopt(visitor->TakePaths());
  }

  if (!inPathOrder) SortRows(rows, outcome.sortedBy, false, outcome.rows.ranked);
  return outcome;
}

SearchOutcome RunSearch(const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                        const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress,
                        const WalkSettings& walk, const WalkVisitorWrapper& wrap) {
  SearchFinds finds(request, options);
  WalkVisitorFactory& visitors = wrap ? wrap(finds) : finds;
  WalkSettings settings = walk;
  settings.oneFileSystem = settings.oneFileSystem || request.oneFileSystem;
  const WalkOutcome walked = WalkTree(request.startFolder, visitors, settings, stop, [&](const WalkProgress& p) {
    if (progress) progress(finds.Progress(p));
  });
  return finds.List(walked, stop.load(), abandon.load());
}

}  // namespace quillfen
