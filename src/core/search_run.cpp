#include "core/search_run.h"

#include <cstdint>
#include <vector>

#include "core/search_text.h"
#include "core/tree_walk.h"
#include "platform/wildcard_mask.h"

namespace quillfen {
namespace {

struct FoundRow {
  std::size_t offset;  // into the walk's path arena
  std::size_t length;
  std::uint64_t bytes;
};

struct Bucket {
  WildcardMask mask;
  std::vector<FoundRow> rows;
  std::size_t startFolderRows = 0;  // rows found in the start folder itself: a prefix
};

// Matches every entry against all candidate masks at once.
struct AllMasksWalk {
  std::vector<Bucket>& buckets;
  const std::function<bool()>& subdirTicked;
  const Pump& pump;
  std::string paths;
  std::vector<std::size_t> matched;

  void File(int dir, const DirEntry& entry, const std::string& folder) {
    matched.clear();
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      if (buckets[i].mask.Matches(entry.name)) matched.push_back(i);
    }
    if (!matched.empty()) {
      if (const auto bytes = EntrySize(dir, entry.name.data())) {
        const FoundRow row{paths.size(), folder.size() + entry.name.size(), *bytes};
        paths.append(folder).append(entry.name);
        for (std::size_t i : matched) buckets[i].rows.push_back(row);
      }
    }
    pump();
  }
  void FilesDone(std::size_t depth) {
    if (depth != 0) return;
    for (Bucket& bucket : buckets) bucket.startFolderRows = bucket.rows.size();
  }
  bool Descend() const { return subdirTicked(); }
  void SubfolderEntry() { pump(); }
  void FolderDone() {}
};

}  // namespace

void RunSearch(const std::string& startFolder, const SearchControls& controls, const RowSink& sink,
               const Pump& pump) {
  // The custom list is read and split once, before anything is walked.
  std::vector<std::string> customMasks;
  if (controls.customTicked()) {
    const std::string text = controls.customText();
    if (text.find(';') != std::string::npos) {
      for (const std::string& item : SplitCustomTypes(text)) customMasks.push_back(TrimBlanks(item));
    } else {
      customMasks.push_back(TrimBlanks(text));
    }
  }

  // Built-in masks are matched whether ticked or not: a box ticked during the
  // walk must still find what a walk of its own would have found.
  std::vector<Bucket> buckets;
  buckets.reserve(customMasks.size() + kBuiltInMasks.size());
  for (const std::string& mask : customMasks) buckets.push_back({WildcardMask(mask), {}, 0});
  for (std::string_view mask : kBuiltInMasks) buckets.push_back({WildcardMask(mask), {}, 0});

  AllMasksWalk walk{buckets, controls.subdirTicked, pump, {}, {}};
  TreeWalk<AllMasksWalk>(walk).Run(startFolder);

  auto emit = [&](const Bucket& bucket) {
    const std::size_t count = controls.subdirTicked() ? bucket.rows.size() : bucket.startFolderRows;
    for (std::size_t i = 0; i < count; ++i) {
      const FoundRow& row = bucket.rows[i];
      sink(std::string_view(walk.paths).substr(row.offset, row.length), row.bytes);
      pump();
    }
  };
  for (std::size_t i = 0; i < customMasks.size(); ++i) emit(buckets[i]);
  for (std::size_t k = 0; k < kBuiltInMasks.size(); ++k) {
    if (controls.maskTicked(k)) emit(buckets[customMasks.size() + k]);
  }
}

}  // namespace quillfen
