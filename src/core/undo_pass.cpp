#include "core/undo_pass.h"

#include <algorithm>

#include "platform/listed_file_restorer.h"

namespace quillfen {

TrashedRow RecordRow(const ResultList& list, std::size_t row) {
  const FolderContents* contents = list.Folder(row);
  return TrashedRow{.path = std::string(list.Path(row)),
                    .facts = list.Facts(row),
                    .contents = contents != nullptr ? *contents : FolderContents{},
                    .links = list.LinkedFiles(row)};
}

TrashedCounts CountTrashed(const std::vector<TrashedRow>& rows, const std::vector<std::size_t>* indices) {
  TrashedCounts counts;
  const auto count = [&](const TrashedRow& row) {
    if (row.Folder()) {
      counts.files += row.contents.files;
      ++counts.folders;
    } else {
      ++counts.files;
    }
  };
  if (indices == nullptr) {
    for (const TrashedRow& row : rows) count(row);
  } else {
    for (const std::size_t i : *indices) count(rows[i]);
  }
  return counts;
}

void RestoreRows(const std::vector<TrashedRow>& rows, const RestoreFunction& restore, const std::atomic<bool>* stop,
                 const std::function<void(const RemovalProgress&)>& progress, UndoOutcome& outcome) {
  outcome = {};
  RemovalProgress done;
  done.total = rows.size();
  for (const TrashedRow& row : rows) done.bytesTotal += row.facts.bytes;
  for (std::size_t i = rows.size(); i-- > 0;) {
    if (stop != nullptr && stop->load()) {
      outcome.stopped = true;
      break;
    }
    const RemovalResult result = restore(rows[i]);
    if (result.ok()) {
      outcome.restored.push_back(i);
    } else {
      ++outcome.failed;
      if (result.error.cause != RemovalCause::kNoLongerInTrash) outcome.retry.push_back(i);
      if (!outcome.firstFailure) outcome.firstFailure = RemovalFailure{.path = rows[i].path, .error = result.error};
    }
    ++done.done;
    done.bytesDone += rows[i].facts.bytes;
    if (progress) progress(done);
  }
}

TrashPass TakeNotRestored(std::vector<TrashedRow>& rows, const UndoOutcome& outcome) {
  const std::size_t tried = std::min(rows.size(), outcome.restored.size() + outcome.failed);
  std::vector<bool> kept(rows.size(), false);
  std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(rows.size() - tried), true);
  for (const std::size_t i : outcome.retry) {
    if (i < kept.size()) kept[i] = true;
  }
  TrashPass left;
  left.rows.reserve(static_cast<std::size_t>(std::count(kept.begin(), kept.end(), true)));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!kept[i]) continue;
    left.bytes += rows[i].facts.bytes;
    left.rows.push_back(std::move(rows[i]));
  }
  return left;
}

std::vector<ResultList::AddedRow> RowsBack(const std::vector<TrashedRow>& rows,
                                           const std::vector<std::size_t>& restored) {
  std::vector<ResultList::AddedRow> back;
  back.reserve(restored.size());
  for (const std::size_t i : restored) {
    const TrashedRow& row = rows[i];
    // The moves into the trash and back set a change time: a row back keeps
    // a stamp only where it is a birth time, the one the trash read (which
    // a record read back also holds), and is otherwise checked by its
    // identity alone.
    RowFacts facts = row.facts;
    const std::optional<FileStamp>& trashed = row.placement != nullptr ? row.placement->stamp : std::nullopt;
    facts.stamp = trashed && trashed->time == FileStamp::Time::kBirth ? ListedStamp::Of(*trashed) : ListedStamp{};
    back.push_back(ResultList::AddedRow{
        .path = row.path, .facts = facts, .folder = row.Folder() ? &row.contents : nullptr, .links = row.links});
  }
  return back;
}

RestoreFunction ListedFileRestoration(std::string startFolder, FileIdentity startIdentity) {
  // Shared, as a std::function must be copyable; the restorer keeps its handles between files.
  auto restorer = std::make_shared<ListedFileRestorer>(std::move(startFolder), startIdentity);
  return [restorer](const TrashedRow& row) {
    if (row.placement == nullptr) {
      return RemovalResult{.error = ErrorOf(RemovalAction::kRestore, row.path, RemovalCause::kNoLongerInTrash)};
    }
    return restorer->Restore(row.path, *row.placement);
  };
}

}  // namespace quillfen
