/*
 * Keeps the removals of a pass in step with its journal: a group is recorded and committed first,
 * then its files are let through one at a time. The caller announces a group, asks Allows before a
 * removal and calls Passed once the file was tried. The place within the group and the number in
 * the journal advance together, so index() stays the record of the file due.
 */
#include "platform/announced_removals.h"

#include <functional>
#include <optional>

#include "platform/listed_place.h"
#include "platform/removal_journal.h"

namespace quillfen {

AnnouncedRemovals::AnnouncedRemovals(std::string folder, std::function<void()> journalOpened)
    : folder_(std::move(folder)), journalOpened_(std::move(journalOpened)) {}
// Defaulted here, where RemovalJournal is a complete type: the header only declares it, and the
// unique_ptr needs its destructor.
AnnouncedRemovals::~AnnouncedRemovals() = default;
AnnouncedRemovals::AnnouncedRemovals(AnnouncedRemovals&&) noexcept = default;
AnnouncedRemovals& AnnouncedRemovals::operator=(AnnouncedRemovals&&) noexcept = default;

RemovalError AnnouncedRemovals::Announce(std::string_view startFolder, std::string_view startPath,
                                         FileIdentity startIdentity, const std::vector<ListedFile>& upcoming,
                                         bool recycle) {
  const RemovalAction action = recycle ? RemovalAction::kTrash : RemovalAction::kDelete;
  // `upcoming` must hold at least one file, since front() of an empty vector is undefined.
  const std::string_view first = upcoming.front().path;
  const auto failed = [&](std::string_view journalPath, int code) {
    RemovalError error = ErrorOf(action, first, RemovalCause::kJournalFailed);
    error.code = code;
    error.journal = journalPath;
    return error;
  };
  if (!journal_) {
    const int error =
        RemovalJournal::Open(folder_, recycle ? RemovalJournal::Mode::kTrash : RemovalJournal::Mode::kDelete, startPath,
                             startIdentity, journal_, journalOpened_);
    if (error != 0) return failed(folder_, error);
  }
  // What is left of the last group was never tried (a pass stops at its
  // first failure); the new group follows on from it.
  nextIndex_ += announced_.size() - announcedNext_;
  // With 5 files announced as 0 to 4 and 2 of them passed, nextIndex_ was 2 and is now 2 + (5 - 2)
  // = 5, so no number is used twice.
  announced_.clear();
  announcedNext_ = 0;
  journal_->BeginGroup(nextIndex_);
  for (std::size_t i = 0; i < upcoming.size(); ++i) {
    // A folder row's path ends in '/': its record names the folder.
    const std::string_view path = upcoming[i].path;
    const bool folder = path.ends_with('/');
    const std::optional<ListedPlace> place =
        SplitListedPath(startFolder, folder ? path.substr(0, path.size() - 1) : path);
    // A path outside the start folder is refused by the removal and never moves.
    if (place) {
      // The number comes from the place in `upcoming`, so a path left out leaves a gap and the
      // records after it still match index().
      journal_->Add(nextIndex_ + i, place->relative, upcoming[i].facts.identity, folder, upcoming[i].facts.bytes,
                    upcoming[i].files, upcoming[i].facts.stamp);
    }
    announced_.emplace_back(std::hash<std::string_view>()(upcoming[i].path), upcoming[i].facts.identity);
  }
  if (const int error = journal_->Commit(); error != 0) {
    // With a journal but an empty group, Allows refuses every file until another Announce
    // succeeds. nextIndex_ has not moved past this group, whose numbers the next one takes.
    announced_.clear();
    return failed(journal_->path(), error);
  }
  return {};
}

bool AnnouncedRemovals::Allows(std::string_view path, FileIdentity identity) const {
  if (!journal_) return true;
  return announcedNext_ < announced_.size() &&
         announced_[announcedNext_].first == std::hash<std::string_view>()(path) &&
         announced_[announcedNext_].second == identity;
}

void AnnouncedRemovals::Passed() {
  if (!journal_) return;
  ++announcedNext_;
  ++nextIndex_;
}

}  // namespace quillfen
