#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_identity.h"
#include "platform/listed_file.h"
#include "platform/removal_error.h"

namespace quillfen {

class RemovalJournal;

// The order of a pass that keeps a journal: the files that come next are
// written to it and flushed before the first of them moves (Announce), and
// then only they are removed, in that order. Until a journal is made (no
// folder for it, or nothing announced yet) any file may go.
class AnnouncedRemovals {
 public:
  // `folder`: where the journal is kept (the user's state folder); empty
  // for a pass that keeps none. `journalOpened`: see RemovalJournal::Open.
  explicit AnnouncedRemovals(std::string folder = {}, std::function<void()> journalOpened = {});
  ~AnnouncedRemovals();
  AnnouncedRemovals(AnnouncedRemovals&&) noexcept;
  AnnouncedRemovals& operator=(AnnouncedRemovals&&) noexcept;

  // Whether the pass was given a folder for its journal.
  bool Kept() const { return !folder_.empty(); }

  // Writes `upcoming` (below `startFolder`, the folder text the search used)
  // to the journal and flushes it, making the journal at the first group
  // for the start folder that lies at `startPath` (its real path) and was
  // searched as `startIdentity`; `recycle` as every removal of the pass
  // will be. A failure (naming the first file) means none of them may move.
  RemovalError Announce(std::string_view startFolder, std::string_view startPath, FileIdentity startIdentity,
                        const std::vector<ListedFile>& upcoming, bool recycle);

  // Whether the file may be removed now: it is the next one announced, or
  // no journal is kept.
  bool Allows(std::string_view path, FileIdentity identity) const;
  // The file Allows let through was tried: the next one is due.
  void Passed();

  // The journal, or null while none is kept.
  RemovalJournal* journal() const { return journal_.get(); }
  // The record of the file due next.
  std::size_t index() const { return nextIndex_; }

 private:
  std::string folder_;
  std::function<void()> journalOpened_;
  std::unique_ptr<RemovalJournal> journal_;
  // The files of the group announced last (a hash of each path, and its
  // identity), the next one to remove, and its number in the journal.
  std::vector<std::pair<std::size_t, FileIdentity>> announced_;
  std::size_t announcedNext_ = 0;
  std::size_t nextIndex_ = 0;
};

}  // namespace quillfen
