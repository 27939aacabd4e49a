#include "cli/command_line_run.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/output_stream.h"
#include "cli/progress_line.h"
#include "cli/row_output.h"
#include "cli/terminal_question.h"
#include "core/failure_reason.h"
#include "core/result_list.h"
#include "core/search_listing.h"
#include "core/search_refusals.h"
#include "core/selected_removal.h"
#include "core/size_text.h"
#include "actions/summary_texts.h"
#include "core/trash_pass_record.h"
#include "core/undo_pass.h"
#include "platform/folder_read_reason.h"
#include "platform/open_file_limit.h"
#include "platform/removal_reasons.h"
#include "platform/removal_recovery.h"
#include "platform/state_folder.h"
#include "platform/write_all.h"
#include "settings/ini_file.h"
#include "settings/settings_location.h"

namespace quillfen {
namespace {

void Say(int fd, const std::string& text) { WriteAll(fd, "quillfen: " + text + "\n"); }

// Where a removal run begins its work: its arguments are accepted and
// nothing is searched or removed yet. A pass that a kill or a crash cut
// short is finished or undone first, as the window does at its start, and
// what could not go back is named.
void BeginRemovalWork(const CommandLineContext& context) {
  if (context.stateFolder.empty()) return;
  const RecoveryReport report = RecoverRemovals(context.stateFolder);
  for (const KeptItem& item : report.kept) {
    Say(context.err, "上次中斷的刪除無法放回「" + item.listedPath + "」：原名已被占用，它現在位於" +
                         (item.inTrash ? "資源回收筒中的「" : "「") + item.wherePath + "」");
  }
  for (const std::string& folder : report.unreachable) {
    Say(context.err, "上次在「" + folder + "」的刪除在完成前中斷了，而這個資料夾已不存在或已變更，無法完成");
  }
}

// --undo: puts the files of the last trash pass (of the window or of
// --trash) back, last first, with every check the window's undo makes.
int RunUndo(const CommandLineOptions& options, const CommandLineContext& context, const StopRequest& stop) {
  if (context.stateFolder.empty()) {
    Say(context.err, "沒有可以復原的資源回收筒動作");
    return kExitNothingFound;
  }
  BeginRemovalWork(context);
  int readError = 0;
  std::optional<TrashPass> pass = LoadTrashPass(context.stateFolder, readError);
  if (readError != 0) {
    Say(context.err, RecordFailureText(context.stateFolder, readError));
    return kExitUsage;
  }
  if (!pass || pass->rows.empty()) {
    Say(context.err, "沒有可以復原的資源回收筒動作");
    return kExitNothingFound;
  }
  ProgressLine progress(context.err, context.errTerminal && !options.quiet);
  UndoOutcome outcome;
  std::vector<std::string> failures;
  const RestoreFunction restore = ListedFileRestoration(pass->startFolder, pass->startIdentity);
  RestoreRows(
      pass->rows,
      [&](const TrashedRow& row) {
        RemovalResult result = restore(row);
        if (result.code != 0) failures.push_back(result.error);
        return result;
      },
      &stop.stop, [&](const RemovalProgress& now) { progress.ShowRemoval(now, true); }, outcome);
  progress.Clear();
  // What a stop left in the trash stays on offer; the rest is used up.
  TrashPass untried = TakeUntried(pass->rows, outcome);
  untried.startFolder = pass->startFolder;
  untried.startIdentity = pass->startIdentity;
  if (const int error = SaveTrashPass(context.stateFolder, untried); error != 0) {
    Say(context.err, RecordFailureText(context.stateFolder, error));
  }
  OutputStream out(context.out);
  std::uint64_t bytes = 0;
  for (const std::size_t index : outcome.restored) {
    const TrashedRow& row = pass->rows[index];
    AppendRow(out.Buffer(), options.form, row.path, row.facts.bytes);
    bytes += row.facts.bytes;
    out.WriteIfFull();
  }
  out.Flush();
  for (const std::string& failure : failures) Say(context.err, failure);
  if (!options.quiet) {
    const TrashedCounts back = CountTrashed(pass->rows, &outcome.restored);
    std::string text =
        "已復原 " + FilesAndFoldersText(back.files, back.folders, back.folders > 0) + "（" + ShortSizeText(bytes) + "）";
    if (outcome.failed > 0) text += "，" + std::to_string(outcome.failed) + " 個檔案無法復原";
    if (outcome.stopped) text += "（已停止）";
    WriteAll(context.err, text + "\n");
  }
  if (outcome.stopped) return StoppedStatus(stop);
  return outcome.failed > 0 ? kExitRemovalFailed : kExitFound;
}

// The search the window would run for `options`: its custom field and
// ticks from --masks, or else from the choices it saved. Nothing when no
// mask is chosen at all.
std::optional<SearchRequest> RequestFor(const CommandLineOptions& options, const CommandLineContext& context,
                                        LiveSearchOptions& live) {
  SearchRequest request;
  request.startFolder = options.folder;
  live.subfolders = options.subfolders;
  live.sortColumn = options.sortColumn;
  if (options.masks) {
    // Only the masks given: every built-in mask stays unticked.
    request.custom = true;
    request.customText = *options.masks;
    return request;
  }
  const UserChoices choices = context.savedChoices ? context.savedChoices() : UserChoices{};
  request.custom = choices.custom;
  request.customText = choices.customType;
  bool any = choices.custom;
  for (std::size_t i = 0; i < choices.masks.size(); ++i) {
    live.builtInTicked[i] = choices.masks[i];
    any = any || choices.masks[i];
  }
  if (!any) return std::nullopt;
  return request;
}

// Says why the search could not be made, as the window's status line would:
// nothing when it was.
std::optional<std::string> SearchRefusal(const SearchOutcome& outcome) {
  if (outcome.failure) return "搜尋失敗：" + *outcome.failure;
  if (outcome.startInTrash) return std::string("搜尋的資料夾位於資源回收筒內，不搜尋資源回收筒");
  if (outcome.startOpened) return std::nullopt;
  std::string text = "無法讀取資料夾「" + outcome.firstUnreadable + "」";
  const std::string reason = FolderReadReason(outcome.firstUnreadableError);
  if (!reason.empty()) text += "：" + reason;
  return text;
}

std::string UnreadableNote(const SearchOutcome& outcome) {
  std::string text = std::to_string(outcome.unreadable) + " 個資料夾無法讀取";
  const std::string reason = FolderReadReason(outcome.firstUnreadableError);
  if (!reason.empty()) text += "（" + reason + "）";
  return text + "，例如：" + outcome.firstUnreadable;
}

// Writes rows [0, count) of `list` in the options' form, then the total
// when asked; false when the output failed (a reader that went away is no
// failure).
bool WriteRows(const ResultList& list, std::size_t count, const CommandLineOptions& options,
               const CommandLineContext& context) {
  OutputStream out(context.out);
  std::uint64_t folders = 0, bytes = 0;
  for (std::size_t i = 0; i < count && out.state() == OutputStream::State::kOpen; ++i) {
    const FolderContents* contents = list.Folder(i);
    AppendRow(out.Buffer(), options.form, list.Path(i), list.Bytes(i), contents);
    if (contents != nullptr) ++folders;
    bytes += list.Bytes(i);
    out.WriteIfFull();
  }
  if (options.total) AppendTotal(out.Buffer(), options.form, count - folders, folders, bytes);
  out.Flush();
  if (out.state() != OutputStream::State::kFailed) return true;
  Say(context.err, std::string("無法寫出清單：") + std::strerror(out.error()));
  return false;
}

// "N 個檔案" or, with folders, "N 個檔案與 M 個資料夾", then the bytes.
std::string FilesAndFolders(std::uint64_t files, std::uint64_t folders, std::uint64_t bytes) {
  return FilesAndFoldersText(files, folders, folders > 0) + "（" + ShortSizeText(bytes) + "）";
}

// Files count those inside folder rows; the folders are the rows that went whole.
std::string PassSummary(bool recycle, const SelectedRemoval& pass) {
  const std::string what = FilesAndFolders(pass.removedFiles, pass.removedFolders, pass.removedBytes);
  std::string text = recycle ? "已將 " + what + "丟到資源回收筒" : "已永久刪除 " + what;
  if (pass.outcome.stopped) text += "（已停止）";
  return text;
}

}  // namespace

int RunCommandLine(const CommandLineOptions& options, const CommandLineContext& context) {
  const StopRequest noStop;
  const StopRequest& stop = context.stop != nullptr ? *context.stop : noStop;
  if (options.mode == CommandLineMode::kUndo) return RunUndo(options, context, stop);
  const bool removal = options.mode != CommandLineMode::kList && !options.dryRun;
  const bool recycle = options.mode == CommandLineMode::kTrash;

  LiveSearchOptions live;
  const std::optional<SearchRequest> request = RequestFor(options, context, live);
  if (!request) {
    Say(context.err, std::string(kNoTypeMessage));
    return kExitUsage;
  }
  const bool ask = removal && !recycle && !options.yes;
  if (ask && !context.inTerminal) {
    Say(context.err, "永久刪除前須在終端機上確認；不經確認請加上 --yes");
    return kExitUsage;
  }
  if (removal) BeginRemovalWork(context);

  ProgressLine progress(context.err, context.errTerminal && !options.quiet);
  const std::atomic<bool> notAbandoned{false};
  SearchListing listing = ListSearch([&] {
    return RunSearch(*request, live, stop.stop, notAbandoned,
                     [&](const SearchProgress& now) { progress.ShowSearch(now); }, context.walk, context.wrapWalk);
  });
  progress.Clear();
  SearchOutcome& outcome = listing.outcome;
  if (const std::optional<std::string> refusal = SearchRefusal(outcome)) {
    Say(context.err, *refusal);
    return kExitUsage;
  }
  if (outcome.unreadable > 0) Say(context.err, UnreadableNote(outcome));

  ResultList list;
  list.Adopt(std::move(outcome.rows), std::move(listing.none));
  list.SetSortColumn(options.sortColumn);
  if (options.descending) list.Sort(true);

  if (!removal) {
    // A stopped search lists what it found, as the window's does.
    if (!WriteRows(list, list.size(), options, context)) return kExitUsage;
    if (outcome.stopped) {
      Say(context.err, StoppedSearchText(outcome.foldersUncounted));
      return StoppedStatus(stop);
    }
    // Stopped after the search, while its rows were written: said by the status alone.
    if (stop.stop.load()) return StoppedStatus(stop);
    return list.empty() ? kExitNothingFound : kExitFound;
  }
  if (outcome.stopped) {
    Say(context.err, StoppedSearchText(outcome.foldersUncounted) + "，未移除任何檔案");
    return StoppedStatus(stop);
  }
  if (list.empty()) return kExitNothingFound;
  if (ask) {
    list.SelectAll();
    const RemovalSize size = SelectedRemovalSize(list);
    const std::string question =
        "確定要永久刪除 " + FilesAndFolders(size.files, size.folders, size.bytes) + "嗎？ [y/N] ";
    switch (AskOnTerminal(context.in, context.err, question, stop.stop)) {
      case Answer::kYes:
        break;
      case Answer::kNo:
        Say(context.err, "已取消，未刪除任何檔案");
        return kExitNothingFound;
      case Answer::kStopped:
        WriteAll(context.err, "\n");
        return StoppedStatus(stop);
    }
  }

  // Every row, from the top down, through the window's own pass.
  list.SelectAll();
  PassRemover remover = ListedFileRemoval(options.folder, outcome.startIdentity, context.stateFolder);
  if (context.wrapRemoval) remover.remove = context.wrapRemoval(std::move(remover.remove));
  SelectedRemoval pass = RemoveSelected(
      list, recycle, remover, &stop.stop, [&](const RemovalProgress& now) { progress.ShowRemoval(now, recycle); });
  progress.Clear();
  // The pass's record, for --undo or the window's 復原 at its next start.
  if (recycle && !context.stateFolder.empty() && !pass.trashed.rows.empty()) {
    pass.trashed.startFolder = options.folder;
    pass.trashed.startIdentity = outcome.startIdentity;
    if (const int error = SaveTrashPass(context.stateFolder, pass.trashed); error != 0) {
      Say(context.err, RecordFailureText(context.stateFolder, error));
    }
  }
  const bool written = WriteRows(list, pass.removed, options, context);
  if (!options.quiet) {
    WriteAll(context.err, PassSummary(recycle, pass) + "\n");
  }
  if (pass.outcome.failure) {
    Say(context.err, pass.outcome.failure->error);
    return kExitRemovalFailed;
  }
  if (pass.outcome.stopped) return StoppedStatus(stop);
  return written ? kExitFound : kExitUsage;
}

int CommandLineMain(std::span<const std::string> arguments) {
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  // A working folder that is gone leaves relative folders taken from the root, as the window does.
  const ParsedCommandLine parsed = ParseCommandLine(arguments, error ? std::string("/") : working.string());
  if (!parsed.options) {
    Say(2, parsed.error + "\nTry 'quillfen --help' for more information.");
    return kExitUsage;
  }
  // A reader that goes away (`| head`) makes writes fail with EPIPE, which
  // ends the output quietly, rather than ending a removal midway.
  ::signal(SIGPIPE, SIG_IGN);
  RaiseOpenFileLimit();
  StopSignals signals;
  CommandLineContext context;
  context.inTerminal = ::isatty(0) == 1;
  context.errTerminal = ::isatty(2) == 1;
  context.savedChoices = [] { return LoadChoices(IniFile(SettingsFileLocation())); };
  context.stop = &signals.request();
  context.stateFolder = StateFolder();
  try {
    return RunCommandLine(*parsed.options, context);
  } catch (...) {
    // Out of memory while sorting or writing, say: the run ends saying why.
    Say(2, FailureReason(std::current_exception()));
    return kExitUsage;
  }
}

}  // namespace quillfen
