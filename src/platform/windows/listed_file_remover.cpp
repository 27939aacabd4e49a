#include "platform/listed_file_remover.h"

#include <cerrno>

#include "platform/remover_seams.h"
#include "platform/windows/permanent_delete.h"
#include "platform/windows/recycle_listed.h"
#include "platform/windows/remover_parts.h"

namespace quillfen {

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity)
    : ListedFileRemover(std::move(startFolder), startIdentity, RemoverSeams{}) {}

ListedFileRemover::ListedFileRemover(std::string startFolder, FileIdentity startIdentity, RemoverSeams seams)
    : startFolder_(std::move(startFolder)),
      startIdentity_(startIdentity),
      seams_(std::make_unique<const RemoverSeams>(std::move(seams))),
      windows_(std::make_unique<WindowsRemoverParts>()) {}

ListedFileRemover::~ListedFileRemover() = default;
ListedFileRemover::ListedFileRemover(ListedFileRemover&&) noexcept = default;
ListedFileRemover& ListedFileRemover::operator=(ListedFileRemover&&) noexcept = default;

void ListedFileRemover::UseJournal(std::string folder) {
  windows_->announced = AnnouncedRemovals(std::move(folder), seams_->journalOpened);
}

// A trash pass names each group of items in its journal before the first of
// them goes to the shell, so that a start after a kill records what it
// moved (RecoverRemovals). A permanent removal takes one step per item, its
// delete by handle, and leaves nothing midway for a later start to finish:
// it keeps no journal, and every file it is told of may go.
RemovalResult ListedFileRemover::Announce(const std::vector<ListedFile>& upcoming, bool recycle) {
  AnnouncedRemovals& announced = windows_->announced;
  if (!recycle || !announced.Kept() || upcoming.empty()) return {};
  return {.error = announced.Announce(startFolder_, startFolder_, startIdentity_, upcoming, recycle)};
}

RemovalResult ListedFileRemover::Remove(std::string_view path, FileIdentity identity, bool recycle,
                                        std::optional<std::uint64_t>, ListedStamp stamp) {
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  if (recycle) {
    // Only what the journal holds, in its order.
    AnnouncedRemovals& announced = windows_->announced;
    if (!announced.Allows(path, identity)) return {.error = ErrorOf(action, path, RemovalCause::kNotInJournal)};
    announced.Passed();
    // The trash side holds its own folders while the shell moves the item;
    // a bin that refuses it leaves it where it is, never deleted instead.
    return RecycleListed({.startFolder = startFolder_,
                          .startIdentity = startIdentity_,
                          .path = path,
                          .identity = identity,
                          .stamp = stamp},
                         windows_->recycling, seams_->beforeLastStep);
  }
  const bool folderRow = path.ends_with('/');
  const std::optional<ItemPlace> place = PlaceBelow(startFolder_, path);
  if (!place) return {.error = ErrorOf(action, path, RemovalCause::kNotInStartFolder)};
  WindowsRemoverParts& parts = *windows_;
  if (const int opened = parts.folders.OpenStart(startFolder_, startIdentity_); opened != 0) {
    return {.error = opened == HandleChain::kChanged ? ErrorOf(action, path, RemovalCause::kStartFolderChanged)
                                                     : ErrorOf(action, path, opened)};
  }
  RemovalError error =
      DeleteListedItem(parts.folders, path, *place, identity, stamp, folderRow, folderSteps_, seams_->beforeLastStep);
  // A file reached under two paths is gone from the second once removed
  // from the first. The same path twice is the same row again: not found.
  const std::size_t pathHash = std::hash<std::string_view>()(path);
  if (error.failed()) {
    const auto removed = parts.removed.find(identity);
    const bool elsewhere = removed != parts.removed.end() && removed->second != pathHash;
    if (error.cause == RemovalCause::kSystem && error.code == ENOENT && elsewhere) return {};
    return {.error = std::move(error)};
  }
  parts.removed.insert_or_assign(identity, pathHash);
  return {};
}

}  // namespace quillfen
