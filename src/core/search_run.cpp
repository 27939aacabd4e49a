#include "core/search_run.h"

#include <memory>
#include <vector>

#include "core/built_in_masks.h"
#include "core/search_text.h"
#include "platform/wildcard_mask.h"
#include "text/blank_trim.h"

namespace quillfen {
namespace {

// Rows gathered in blocks that never move or double: a large search holds
// no spare half-empty vectors at its peak.
class RowBlocks {
 public:
  void push_back(const ResultRow& row) {
    if (blocks_.empty() || used_ == capacity_) {
      capacity_ = blocks_.empty() ? 64 : std::min<std::size_t>(capacity_ * 2, 4096);
      blocks_.push_back(std::make_unique<ResultRow[]>(capacity_));
      sizes_.push_back(0);
      used_ = 0;
    }
    blocks_.back()[used_++] = row;
    ++sizes_.back();
  }
  std::size_t size() const {
    std::size_t total = 0;
    for (std::size_t s : sizes_) total += s;
    return total;
  }
  // Appends every row to `out` and frees the blocks as it goes.
  void MoveTo(std::vector<ResultRow>& out) {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      out.insert(out.end(), blocks_[b].get(), blocks_[b].get() + sizes_[b]);
      blocks_[b].reset();
    }
    blocks_.clear();
    sizes_.clear();
  }

 private:
  std::vector<std::unique_ptr<ResultRow[]>> blocks_;
  std::vector<std::size_t> sizes_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// One worker's finds: per mask, the rows of the start folder itself and the rest.
struct WorkerFinds {
  PathStore paths;
  std::vector<RowBlocks> startRows;
  std::vector<RowBlocks> deeperRows;
  const WalkFolder* folder = nullptr;  // whose path `folderPath` holds
  std::string folderPath;
  std::vector<std::size_t> matched;
};

// Matches every file against every candidate mask at once.
class AllMasksVisitor final : public WalkVisitor {
 public:
  AllMasksVisitor(const std::string& start, const std::vector<WildcardMask>& masks, std::size_t customCount,
                  const LiveSearchOptions& options, unsigned workers)
      : start_(start), masks_(masks), customCount_(customCount), options_(options), finds_(workers) {
    for (WorkerFinds& finds : finds_) {
      finds.startRows.resize(masks.size());
      finds.deeperRows.resize(masks.size());
    }
  }

  void File(unsigned worker, const WalkFolder& folder, int dir, const DirEntry& entry) override {
    WorkerFinds& finds = finds_[worker];
    finds.matched.clear();
    for (std::size_t m = 0; m < masks_.size(); ++m) {
      if (masks_[m].Matches(entry.name)) finds.matched.push_back(m);
    }
    if (finds.matched.empty()) return;
    const auto stat = StatEntry(dir, entry.name.data());
    if (!stat) return;  // gone since it was listed
    if (finds.folder != &folder) {
      finds.folder = &folder;
      finds.folderPath = start_;
      folder.AppendRelativePath(finds.folderPath);
    }
    const std::string_view path = finds.paths.Add(finds.folderPath, entry.name);
    const ResultRow row{path.data(), stat->bytes, stat->identity, static_cast<std::uint32_t>(path.size()), 0};
    auto& rows = folder.depth() == 0 ? finds.startRows : finds.deeperRows;
    bool inUse = false;
    for (std::size_t m : finds.matched) {
      rows[m].push_back(row);
      inUse = inUse || m < customCount_ || options_.builtInTicked[m - customCount_].load(std::memory_order_relaxed);
    }
    if (inUse) {
      filesFound_.fetch_add(1, std::memory_order_relaxed);
      bytesFound_.fetch_add(stat->bytes, std::memory_order_relaxed);
    }
  }

  bool Descend() override { return options_.subfolders.load(std::memory_order_relaxed); }

  std::vector<WorkerFinds>& finds() { return finds_; }
  std::uint64_t filesFound() const { return filesFound_.load(std::memory_order_relaxed); }
  std::uint64_t bytesFound() const { return bytesFound_.load(std::memory_order_relaxed); }

 private:
  const std::string& start_;
  const std::vector<WildcardMask>& masks_;
  const std::size_t customCount_;
  const LiveSearchOptions& options_;
  std::vector<WorkerFinds> finds_;
  std::atomic<std::uint64_t> filesFound_{0};
  std::atomic<std::uint64_t> bytesFound_{0};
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

}  // namespace

SearchOutcome RunSearch(const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                        const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress,
                        const WalkSettings& walk) {
  // Built-in masks are matched whether ticked or not: a box ticked during the
  // walk must still find what a walk of its own would have found.
  const std::vector<std::string> custom = CustomMasks(request);
  std::vector<WildcardMask> masks;
  masks.reserve(custom.size() + kBuiltInMasks.size());
  for (const std::string& mask : custom) masks.emplace_back(mask);
  for (const BuiltInMask& builtIn : kBuiltInMasks) masks.emplace_back(builtIn.mask);

  AllMasksVisitor visitor(request.startFolder, masks, custom.size(), options, WorkerCount(walk));
  const WalkOutcome walked = WalkTree(request.startFolder, visitor, walk, stop, [&](const WalkProgress& p) {
    if (!progress) return;
    SearchProgress report{p.foldersRead, p.unreadable, visitor.filesFound(), visitor.bytesFound(),
                          request.startFolder + p.currentFolder};
    progress(report);
  });

  SearchOutcome outcome;
  outcome.startOpened = walked.opened;
  outcome.startIdentity = walked.startIdentity;
  outcome.foldersRead = walked.foldersRead;
  outcome.unreadable = walked.unreadable;
  if (walked.unreadable > 0) outcome.firstUnreadable = request.startFolder + walked.firstUnreadable;
  if (!walked.opened) {  // a start folder that is missing or locked is worth saying so
    outcome.unreadable = 1;
    outcome.firstUnreadable = request.startFolder;
  }
  outcome.stopped = walked.stopped || stop.load();
  outcome.startInTrash = walked.startInTrash;
  // A failed walk lists nothing: unlike a stop, which the user asked for, a
  // failure may have skipped any part of the tree, so its rows could not be
  // told from a complete list. They are freed with the visitor.
  outcome.failure = walked.failure;
  if (abandon.load() || outcome.failure) return outcome;

  // Each mask's turn, in order; the ticks and the subfolder option as they are now.
  std::vector<std::size_t> turns;
  for (std::size_t m = 0; m < custom.size(); ++m) turns.push_back(m);
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) {
    if (options.builtInTicked[k].load()) turns.push_back(custom.size() + k);
  }
  std::vector<WorkerFinds>& finds = visitor.finds();
  std::vector<bool> deeper(turns.size());
  std::size_t total = 0;
  for (std::size_t t = 0; t < turns.size(); ++t) {
    deeper[t] = options.subfolders.load();
    for (const WorkerFinds& f : finds) {
      total += f.startRows[turns[t]].size() + (deeper[t] ? f.deeperRows[turns[t]].size() : 0);
    }
  }
  std::vector<ResultRow>& rows = outcome.rows.rows;
  rows.reserve(total);
  for (std::size_t t = 0; t < turns.size(); ++t) {
    for (WorkerFinds& f : finds) f.startRows[turns[t]].MoveTo(rows);
    if (!deeper[t]) continue;
    for (WorkerFinds& f : finds) f.deeperRows[turns[t]].MoveTo(rows);
  }
  for (WorkerFinds& f : finds) {
    f.startRows.clear();
    f.deeperRows.clear();
    outcome.rows.paths.Adopt(std::move(f.paths));
  }

  outcome.sortedBy = options.sortColumn.load();
  SortRows(rows, outcome.sortedBy, false, outcome.rows.ranked);
  return outcome;
}

}  // namespace quillfen
