/*
 * Walks a folder with TreeWalk and sends each file whose name matches one mask to the sink, with
 * its path and size. OneMaskScan receives the walk's callbacks and calls the pump after each row,
 * subfolder entry and finished folder.
 */
#include "core/folder_scan.h"

#include "core/tree_walk.h"
#include "platform/wildcard_mask.h"

namespace quillfen {
namespace {

struct OneMaskScan {
  WildcardMask mask;
  bool recurse;
  const RowSink& sink;
  const Pump& pump;
  std::string row;

  void File(int dir, const DirEntry& entry, const std::string& folder) {
    if (!mask.Matches(entry.name)) return;
    // Asked only after a match, so other files cost no size lookup.
    const auto bytes = EntrySize(dir, entry.name.data());
    if (!bytes) return;  // gone since it was listed
    row.assign(folder).append(entry.name);
    sink(row, *bytes);
    pump();
  }
  void FilesDone(std::size_t) {}
  bool Descend() const { return recurse; }
  void SubfolderEntry() { pump(); }
  void FolderDone() { pump(); }
};

}  // namespace

void ScanFolder(const std::string& folder, std::string_view mask, bool recurse, const RowSink& sink,
                const Pump& pump) {
  OneMaskScan scan{WildcardMask(mask), recurse, sink, pump, {}};
  TreeWalk<OneMaskScan>(scan).Run(folder);
}

}  // namespace quillfen
