#include "cli/command_line_run.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "actions/folder_read_texts.h"
#include "actions/pass_recovery.h"
#include "actions/pass_summary.h"
#include "actions/pass_texts.h"
#include "actions/recovery_texts.h"
#include "actions/removal_run.h"
#include "actions/removal_texts.h"
#include "actions/row_output.h"
#include "actions/search_plan.h"
#include "actions/search_texts.h"
#include "actions/shown_name.h"
#include "actions/trash_emptying.h"
#include "actions/summary_texts.h"
#include "cli/help_text.h"
#include "cli/output_stream.h"
#include "cli/progress_line.h"
#include "cli/standard_streams.h"
#include "cli/terminal_question.h"
#include "cli/usage_texts.h"
#include "core/failure_reason.h"
#include "core/result_list.h"
#include "core/search_listing.h"
#include "core/selected_removal.h"
#include "core/trash_pass_record.h"
#include "core/undo_pass.h"
#include "platform/open_file_limit.h"
#include "platform/state_folder.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"

namespace quillfen {
namespace {

void Say(int fd, const std::string& text) { WriteText(fd, "quillfen: " + text + "\n"); }

// Where a removal run begins its work: its arguments are accepted and
// nothing is searched or removed yet. A pass that a kill or a crash cut
// short is finished or undone first, as the window does at its start, and
// what could not go back is named: the heading, then a line for each item;
// a killed trash pass becomes the last one, and a killed undo is finished.
void BeginRemovalWork(const CommandLineContext& context) {
  if (context.stateFolder.empty()) return;
  const RecoveryReport report = RecoverPasses(context.stateFolder);
  if (!report.kept.empty()) Say(context.err, std::string(kKeptItemsHeading));
  for (const KeptItem& item : report.kept) Say(context.err, KeptItemText(item));
  for (const std::string& folder : report.unreachable) Say(context.err, UnreachableFolderText(folder));
}

// --undo: puts the files of the last trash pass (of the window or of
// --trash) back, last first, with every check the window's undo makes.
// Asks `question` on the terminal before anything is removed for good:
// nothing when the answer is yes, else the exit status of the run (no:
// nothing removed; a stop request while it waits).
std::optional<int> AskFirst(const std::string& question, const CommandLineContext& context, const StopRequest& stop) {
  switch (AskOnTerminal(context.in, context.err, question + " [y/N] ", stop.stop)) {
    case Answer::kYes:
      return std::nullopt;
    case Answer::kNo:
      Say(context.err, "已取消，未刪除任何檔案");
      return kExitNothingFound;
    case Answer::kStopped:
      WriteText(context.err, "\n");
      return StoppedStatus(stop);
  }
  return kExitNothingFound;
}

int RunUndo(const CommandLineOptions& options, const CommandLineContext& context, const StopRequest& stop) {
  if (context.stateFolder.empty()) {
    Say(context.err, "沒有可以復原的資源回收筒動作");
    return kExitNothingFound;
  }
  BeginRemovalWork(context);
  ProgressLine progress(context.err, context.errTerminal && !options.quiet);
  std::vector<std::string> failures;
  const UndoRun undo = quillfen::RunUndo(
      std::nullopt, context.stateFolder, {},
      {.stop = &stop.stop,
       .progress = [&](const RemovalProgress& now) { progress.ShowRemoval(now, PassSummary::Kind::Restored); }},
      [&](RestoreFunction restore) -> RestoreFunction {
        return [&failures, restore = std::move(restore)](const TrashedRow& row) {
          RemovalResult result = restore(row);
          if (!result.ok()) failures.push_back(RemovalErrorText(result.error));
          return result;
        };
      });
  progress.Clear();
  if (undo.readError != 0) {
    Say(context.err, RecordFailureText(context.stateFolder, undo.readError));
    return kExitUsage;
  }
  if (undo.nothing) {
    Say(context.err, "沒有可以復原的資源回收筒動作");
    return kExitNothingFound;
  }
  if (undo.writeError != 0) Say(context.err, RecordFailureText(context.stateFolder, undo.writeError));
  OutputStream out(context.out);
  for (const std::size_t index : undo.outcome.restored) {
    const TrashedRow& row = undo.rows[index];
    AppendRow(out.Buffer(), options.form, row.path, row.facts.bytes, nullptr, Guard::None, std::nullopt,
              row.facts.modified);
    out.WriteIfFull();
  }
  out.Flush();
  if (out.failed()) Say(context.err, OutputFailureText(out.error()));
  for (const std::string& failure : failures) Say(context.err, failure);
  if (undo.cutShort) Say(context.err, *undo.cutShort);
  if (!options.quiet) WriteText(context.err, PassSummaryText(SummaryOf(undo)) + "\n");
  // The files are back, but what the run says it put back never arrived.
  if (out.failed()) return kExitUsage;
  if (undo.outcome.stopped) return StoppedStatus(stop);
  return undo.outcome.failed > 0 ? kExitRemovalFailed : kExitFound;
}

// --empty-last-pass: deletes for good, in the trash, exactly the items of the
// last trash pass that are still there as moved there; asked first on a
// terminal unless --yes, and refused without one.
int RunEmptyLastPass(const CommandLineOptions& options, const CommandLineContext& context, const StopRequest& stop) {
  if (!options.yes && !context.inTerminal) {
    Say(context.err, "永久刪除前須在終端機上確認；不經確認請加上 --yes");
    return kExitUsage;
  }
  if (!context.stateFolder.empty()) BeginRemovalWork(context);
  const std::optional<SavedPassSummary> saved =
      context.stateFolder.empty() ? std::nullopt : SavedTrashPass(context.stateFolder);
  if (!saved) {
    Say(context.err, std::string(kNothingToEmptyText));
    return kExitNothingFound;
  }
  if (!options.yes) {
    if (const std::optional<int> declined = AskFirst(EmptyQuestion(*saved), context, stop)) return *declined;
  }
  ProgressLine progress(context.err, context.errTerminal && !options.quiet);
  const EmptyingRun run = RunEmptying(
      std::nullopt, context.stateFolder,
      {.stop = &stop.stop,
       .progress = [&](const RemovalProgress& now) { progress.ShowRemoval(now, PassSummary::Kind::Emptied); }});
  progress.Clear();
  if (run.readError != 0) {
    Say(context.err, RecordFailureText(context.stateFolder, run.readError));
    return kExitUsage;
  }
  if (run.nothing) {
    Say(context.err, std::string(kNothingToEmptyText));
    return kExitNothingFound;
  }
  if (run.writeError != 0) Say(context.err, RecordFailureText(context.stateFolder, run.writeError));
  if (run.firstFailure) Say(context.err, RemovalFailureText(*run.firstFailure));
  if (!options.quiet) WriteText(context.err, PassSummaryText(SummaryOf(run)) + "\n");
  if (run.failed > 0) return kExitRemovalFailed;
  if (run.stopped) return StoppedStatus(stop);
  return kExitFound;
}

// Says why the search could not be made, as the window's status line would:
// nothing when it was.
std::optional<std::string> SearchNotMade(const SearchOutcome& outcome) {
  if (outcome.summary.failure) return FailedSearchText(*outcome.summary.failure);
  if (outcome.summary.startInTrash) return std::string(kStartInTrashText);
  if (outcome.startOpened) return std::nullopt;
  std::string text = "無法讀取資料夾「" + ShownName(outcome.summary.firstUnreadable) + "」";
  const std::string reason = FolderReadReason(outcome.summary.firstUnreadableError);
  if (!reason.empty()) text += "：" + reason;
  return text;
}

// Writes the rows of `list` at `rows` (ascending) in the options' form,
// then their total when asked, counted as the window counts them (CountOf);
// false when the output failed (a reader that went away is no failure).
bool WriteRows(const ResultList& list, const std::vector<std::size_t>& rows, const CommandLineOptions& options,
               const CommandLineContext& context) {
  OutputStream out(context.out);
  RowCount total;
  for (const std::size_t i : rows) {
    if (out.state() != OutputStream::State::kOpen) break;
    const FolderContents* contents = list.Folder(i);
    AppendRow(out.Buffer(), options.form, list.Path(i), list.Bytes(i), contents, list.GuardOf(i), list.Disk(i),
              list.Facts(i).modified);
    total += CountOf(contents, list.Bytes(i));
    total.disk += list.Disk(i);
    out.WriteIfFull();
  }
  if (options.total) AppendTotal(out.Buffer(), options.form, total.files, total.folders, total.bytes, total.disk);
  out.Flush();
  if (!out.failed()) return true;
  Say(context.err, OutputFailureText(out.error()));
  return false;
}

// What the run's rows must carry, decided here alone: nothing but their
// paths for a listing whose output and order read no figure (-0, which
// prints paths only and has no total, in path order, either way, with no
// idle filter). The lines form prints each row's size and JSON its figures;
// a removal, --dry-run included, checks and counts what it would remove.
RowFigures FiguresFor(const CommandLineOptions& options, const SearchRequest& request) {
  const bool pathsOnly = options.mode == CommandLineMode::kList && options.form == OutputForm::kNul &&
                         !options.total && options.sortColumn == SortColumn::kName && request.idleDays == 0;
  return pathsOnly ? RowFigures::kNamesOnly : RowFigures::kAll;
}

// What LeaveToProcessEnd keeps: reachable, so that no leak checker counts
// it, and freed only by the next run in the same process (a test's).
ResultList* keptToTheEnd = nullptr;

// Keeps `list` until the process ends, which lets go of it all at once.
void LeaveToProcessEnd(std::unique_ptr<ResultList> list) {
  delete keptToTheEnd;
  keptToTheEnd = list.release();
}

std::vector<std::size_t> EveryRow(const ResultList& list) {
  std::vector<std::size_t> rows(list.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  return rows;
}

}  // namespace

int RunCommandLine(const CommandLineOptions& options, const CommandLineContext& context) {
  const StopRequest noStop;
  const StopRequest& stop = context.stop != nullptr ? *context.stop : noStop;
  if (options.mode == CommandLineMode::kUndo) return RunUndo(options, context, stop);
  if (options.mode == CommandLineMode::kEmptyLastPass) return RunEmptyLastPass(options, context, stop);
  if (options.mode == CommandLineMode::kPresets) return WriteText(context.out, PresetsText()) ? 0 : kExitUsage;
  const bool removal = options.mode != CommandLineMode::kList && !options.dryRun;
  const bool recycle = options.mode == CommandLineMode::kTrash;

  // The window's search for the masks given, or else for the choices it
  // saved (read only then), with this run's subfolder choice. It keeps to
  // one file system when this run says so, or, without masks, the window's
  // saved choice does.
  const UserChoices choices = [&] {
    if (options.masks) {
      UserChoices given = ChoicesForMasks(*options.masks, options.subfolders);
      given.oneFileSystem = options.oneFileSystem;
      given.idleDays = options.idleDays.value_or(0);
      return given;
    }
    UserChoices saved = context.savedChoices ? context.savedChoices() : UserChoices{};
    saved.searchSubdir = options.subfolders;
    saved.oneFileSystem = saved.oneFileSystem || options.oneFileSystem;
    if (options.idleDays) saved.idleDays = *options.idleDays;
    return saved;
  }();
  const std::variant<SearchPlan, SearchRefusal> planned = PlanSearch(choices, options.folder);
  if (const auto* refusal = std::get_if<SearchRefusal>(&planned)) {
    Say(context.err, SearchRefusalText(*refusal));
    return kExitUsage;
  }
  const SearchPlan& plan = std::get<SearchPlan>(planned);
  SearchRequest request = plan.request;
  request.figures = FiguresFor(options, request);
  request.ticksFixed = true;  // nothing ticks a box while a run searches
  LiveSearchOptions live;
  StartLiveOptions(plan, options.sortColumn, live);
  const bool ask = removal && !recycle && !options.yes;
  if (ask && !context.inTerminal) {
    Say(context.err, "永久刪除前須在終端機上確認；不經確認請加上 --yes");
    return kExitUsage;
  }
  if (removal) BeginRemovalWork(context);

  ProgressLine progress(context.err, context.errTerminal && !options.quiet);
  const std::atomic<bool> notAbandoned{false};
  SearchListing listing = ListSearch([&] {
    return RunSearch(
        request, live, stop.stop, notAbandoned, [&](const SearchProgress& now) { progress.ShowSearch(now); },
        context.walk, context.wrapWalk);
  });
  progress.Clear();
  SearchOutcome& outcome = listing.outcome;
  if (const std::optional<std::string> refusal = SearchNotMade(outcome)) {
    Say(context.err, *refusal);
    return kExitUsage;
  }
  if (outcome.summary.unreadable > 0) {
    Say(context.err, UnreadableFoldersText(outcome.summary.unreadable, outcome.summary.firstUnreadableError) +
                         ShownName(outcome.summary.firstUnreadable));
  }

  if (outcome.summary.heldBackActive > 0) Say(context.err, HeldBackActiveText(outcome.summary.heldBackActive));

  auto owned = std::make_unique<ResultList>();
  ResultList& list = *owned;
  list.Adopt(std::move(outcome.rows), std::move(listing.none));
  list.SetSortColumn(options.sortColumn);
  if (options.descending) list.Sort(true);

  if (!removal) {
    // A stopped search lists what it found, as the window's does.
    const bool written = WriteRows(list, EveryRow(list), options, context);
    const bool found = !list.empty();
    if (context.processEndsAfter) LeaveToProcessEnd(std::move(owned));
    if (!written) return kExitUsage;
    if (outcome.summary.stopped) {
      Say(context.err, StoppedSearchText(outcome.summary.foldersUncounted));
      return StoppedStatus(stop);
    }
    // Stopped after the search, while its rows were written: said by the status alone.
    if (stop.stop.load()) return StoppedStatus(stop);
    return found ? kExitFound : kExitNothingFound;
  }
  if (outcome.summary.stopped) {
    Say(context.err, StoppedSearchText(outcome.summary.foldersUncounted) + "，未移除任何檔案");
    return StoppedStatus(stop);
  }
  if (list.empty()) return kExitNothingFound;
  // Every row, those known to be unremovable too: the pass skips them and says so.
  list.SelectEvery();
  if (ask) {
    if (const std::optional<int> declined = AskFirst(DeleteQuestion(SelectedRemovalSize(list)), context, stop))
      return *declined;
  }

  // Every row, from the top down, through the window's own pass and its record.
  const PassPlace place{
      .searchedFolder = options.folder, .searchedIdentity = outcome.startIdentity, .stateFolder = context.stateFolder};
  PassRemover remover = ListedFileRemoval(place.searchedFolder, place.searchedIdentity, place.stateFolder);
  if (context.wrapRemoval) remover.remove = context.wrapRemoval(std::move(remover.remove));
  // What a permanent pass freed is measured only for a reader at a
  // terminal, who is told it on a line of its own after the summary.
  const bool sayGain = !recycle && context.errTerminal && !options.quiet;
  SelectedRemoval pass =
      RunRemoval(list, recycle, std::move(remover), place,
                 {.stop = &stop.stop,
                  .progress =
                      [&](const RemovalProgress& now) {
                        progress.ShowRemoval(now, recycle ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted);
                      },
                  .keepGoing = options.keepGoing,
                  .measureFreeSpace = sayGain});
  progress.Clear();
  if (pass.recordError != 0) Say(context.err, RecordFailureText(context.stateFolder, pass.recordError));
  std::vector<std::size_t> removed;
  removed.reserve(pass.removed);
  for (const std::size_t item : pass.outcome.gone) removed.push_back(pass.items[item].row);
  const bool written = WriteRows(list, removed, options, context);
  if (!options.quiet) {
    const PassSummary summary = SummaryOf(pass, recycle);
    WriteText(context.err, PassSummaryText(summary) + StillHeldNote(summary) + "\n");
    if (const std::string gain = FreeSpaceGainText(summary); sayGain && !gain.empty()) {
      WriteText(context.err, gain + "\n");
    }
  }
  if (pass.outcome.failure) {
    // Each failure, in order: one without --keep-going, which stops at it.
    Say(context.err, RemovalFailureText(*pass.outcome.failure));
    for (const RemovalFailure& failure : pass.outcome.laterFailures) Say(context.err, RemovalFailureText(failure));
  }
  // An output that failed is said first in the status: what the run removed
  // was not all written, whatever else happened.
  if (!written) return kExitUsage;
  if (pass.outcome.failure) return kExitRemovalFailed;
  if (pass.outcome.stopped) return StoppedStatus(stop);
  // Rows left because they could not go, or guarded: not every row was removed.
  return pass.outcome.skipped + pass.outcome.guarded > 0 ? kExitRemovalFailed : kExitFound;
}

int CommandLineMain(std::span<const std::string> arguments) {
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  // A working folder that is gone leaves relative folders taken from the root, as the window does.
  const ParsedCommandLine parsed = ParseCommandLine(arguments, error ? std::string("/") : working.string());
  if (!parsed.options) {
    WriteText(2, UsageErrorText(parsed.error));
    return kExitUsage;
  }
  // A reader that goes away (`| head`) makes writes fail with EPIPE, which
  // ends the output quietly, rather than ending a removal midway.
  PrepareStandardStreams();
  RaiseOpenFileLimit();
  StopSignals signals;
  CommandLineContext context;
  context.inTerminal = IsTerminal(0);
  context.errTerminal = IsTerminal(2);
  context.savedChoices = [] { return LoadChoices(IniFile(SettingsFileLocation())); };
  context.stop = &signals.request();
  context.stateFolder = StateFolder();
  context.processEndsAfter = true;
  try {
    return RunCommandLine(*parsed.options, context);
  } catch (...) {
    // Out of memory while sorting or writing, say: the run ends saying why.
    Say(2, FailureReason(std::current_exception()));
    return kExitUsage;
  }
}

}  // namespace quillfen
