#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "actions/pass_summary.h"
#include "core/removal_pass.h"
#include "core/search_run.h"
#include "core/selected_removal.h"
#include "jobs/job_controller.h"

namespace quillfen {

// The status line's sentences, and the window's words for what both front
// ends say (actions' texts, shown with a path's odd bytes kept). Each comes in up to three parts: the text
// itself, which stays whole; a path that follows it (shown as the list shows
// paths), which gives way first (its folder's middle); and a lead before it
// (what the last pass did, a notice), which gives way next (its middle: each
// such sentence starts with what was done and ends with how it ended).
struct StatusText {
  QString text;
  QString path;
  QString lead;
  // Said right after the lead where the line has room for all of it, else
  // only in the whole line (tooltip, assistive technology): the first to give
  // way after the aside.
  QString note = {};
  // Said inside the text, at `asideAt`, where the line has room for all of
  // it, else only in the whole line: the first of all to give way.
  QString aside = {};
  qsizetype asideAt = 0;

  // The text with its aside in place.
  QString FullText() const;
  // The line as it reads when nothing gives way.
  QString Whole() const;
};

StatusText SearchProgressText(const SearchProgress& progress);
// A removal pass going to the trash or deleting for good, or an undo.
StatusText RemovalProgressText(const RemovalProgress& progress, PassSummary::Kind kind);
StatusText SortingText();
// The question asked before the selected rows are deleted for good: files
// alone, or files and folders where folder rows are among them.
QString DeleteQuestionText(const RemovalSize& size);
// What the last removal pass or undo did; empty when there was none.
QString PassText(const PassSummary& pass);
// "搜尋失敗：" and why, as the status line and the error box say it.
QString SearchFailureText(const std::string& reason);
// "排序失敗：" and why: a sort that failed left the rows in their order.
QString SortFailureText(const std::string& reason);
// "無法啟動背景工作：" and why: a job that could not start changed nothing.
QString JobStartFailureText(const std::string& reason);
// What the last pass did, the list's and the selection's totals, and what
// the last search could not read; after a failed search, which lists
// nothing, only that it failed and why. `rows` and `selected` count folder
// rows too; `folders` and `selectedFolders` say how many of them are
// folders, and when the list holds any, the totals name files and folders
// apart. `guarded` rows, counted among `rows` and never selected, are
// named after the list's total. `selectedFreed`, where given, is what
// removing the selected rows would free on disk: with rows selected, their
// total then says "可釋放 X" after its bytes. `listFreed`, where given, is
// what removing every row would free: with rows listed, the list's total
// says it as its aside (the line's first part to give way, so that what the
// last pass did stays in view).
StatusText TotalsText(std::size_t rows, std::uint64_t bytes, std::size_t selected, std::uint64_t selectedBytes,
                      const SearchSummary& search, const PassSummary& pass = {}, std::size_t folders = 0,
                      std::size_t selectedFolders = 0, std::size_t guarded = 0,
                      std::optional<std::uint64_t> selectedFreed = std::nullopt,
                      std::optional<std::uint64_t> listFreed = std::nullopt);
// What a folder row's tooltip adds below its path: what it holds, and a
// mount inside it.
QString FolderContentsText(const FolderContents& contents);
// The notices the window adds before the totals until the selection or the
// list next changes.
QString NothingSelectedText();
QString ExportedText(std::size_t rows, const QString& file);
// After the totals: the folder the window was opened at does not exist.
void AddMissingFolder(StatusText& status, const std::string& folder);
// The box a search of a folder that does not exist is refused with.
QString MissingFolderMessage(const std::string& folder);
// What the box says when an undo left files in the trash; `first` names one and why.
QString UndoFailureText(std::size_t count, const std::string& first);

}  // namespace quillfen
