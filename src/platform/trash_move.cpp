#include "platform/trash_move.h"

#include "platform/removal_journal.h"
#include "platform/stamped_file.h"

namespace quillfen {
namespace {

// `placement` with the stamp an undo checks its item against. It is read now,
// after the move: the move set the change time, and a reused inode number
// cannot give a later file this birth time, or this change time and size.
// An item that is not the moved file (only we write to our trash) or cannot
// be read keeps no stamp, and an undo leaves it in the trash.
std::shared_ptr<const TrashPlacement> Stamped(const TrashPlacement& placement, StatxCall statx) {
  auto stamped = std::make_shared<TrashPlacement>(placement);
  StampedFile item;
  if (placement.directory != nullptr &&
      ReadStampedFile(placement.directory->files(), placement.trashName.c_str(), item, statx) == 0 &&
      item.identity == placement.file && item.folder == placement.isFolder) {
    stamped->stamp = item.stamp;
  }
  return stamped;
}

// Puts the item the trash took back into `parent` as `name`: empty, or
// where it stays when it cannot.
std::string TakeBackFromTrash(const TrashPlacement& placement, int parent, const std::string& name) {
  if (placement.directory->MoveOut(placement.trashName, {.identity = placement.file, .folder = placement.isFolder},
                                   parent, name) == 0) {
    return {};
  }
  std::string where = placement.directory->path();
  if (!where.empty() && where.back() != '/') where += '/';
  return where + "files/" + placement.trashName;
}

}  // namespace

TrashMoveOutcome MoveToTrash(UserTrash& trash, const RemovalSite& site, int parent, const ListedPlace& place,
                             const TrashItem& item, std::shared_ptr<const TrashPlacement>& placed,
                             std::string& keptAs) {
  const auto seam = [&site](TrashDirectory::Step step, const TrashDirectory& directory, const std::string& trashName) {
    switch (step) {
      case TrashDirectory::Step::kNamed:
        // Noted before the info file is made, so that a recovery after a
        // kill knows where to look for both; unnoted, nothing is made.
        return site.journal != nullptr ? site.journal->NotePlacement(site.index, directory.path(), trashName) : 0;
      case TrashDirectory::Step::kInfoMade:
        if (site.seams.infoMade) site.seams.infoMade();
        return 0;
      case TrashDirectory::Step::kBeforeMove:
        if (site.seams.beforeLastStep) site.seams.beforeLastStep();
        return 0;
      case TrashDirectory::Step::kAfterMove:
        if (site.seams.afterLastStep) site.seams.afterLastStep();
        return 0;
    }
    return 0;
  };
  const TrashMoveOutcome moved = trash.MoveIn(
      parent, place.name, item, site.place.startPath() + std::string(place.relative), &placed, seam, &keptAs);
  if (!moved.moved() || placed == nullptr) return moved;
  if (!site.place.InPlace(place.folder, parent)) {
    keptAs = TakeBackFromTrash(*placed, parent, place.name);
    placed = nullptr;
    return {.cause = RemovalCause::kNotListedFile, .code = 0};
  }
  placed = Stamped(*placed, site.seams.statx);
  return {};
}

}  // namespace quillfen
