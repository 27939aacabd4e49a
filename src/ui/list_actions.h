#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "jobs/background_task.h"
#include "ui/ready_mime_data.h"

class QAction;
class QPoint;
class QProgressDialog;

namespace quillfen {

class JobController;
class ReportView;

// What the result list offers besides selecting and deleting: a context menu
// (open the containing folder, copy the paths, export the list, and, last,
// the choice to keep the next search on one file system), Ctrl+C to copy,
// and a double-click to open a row's folder. Paths stay raw bytes all
// the way to the clipboard and the exported file. Nothing is offered while a
// job runs: the list is about to change under it.
//
// It lives as long as `view`, which it is a child of; `jobs` owns the list
// the view shows and must outlive the view.
class ListActions : public QObject {
  Q_OBJECT

 public:
  // Called on a build's thread before it reads the list, with the build's
  // stop flag: where a test holds a build.
  using BeforeBuild = std::function<void(const std::atomic<bool>& stop)>;
  // Called on a copy's build thread with the clipboard's formats once they
  // are made, before they are handed to the window's thread.
  using CopyBuilt = std::function<void(const std::vector<MimeBytes>& formats)>;

  ListActions(ReportView& view, const JobController& jobs, BeforeBuild beforeBuild = {}, CopyBuilt copyBuilt = {});

  QAction* openAction() const { return open_; }
  QAction* copyAction() const { return copy_; }
  QAction* exportAction() const { return export_; }
  // Checkable: whether the next search keeps to the searched folder's file
  // system. The window shows and reads it as one of its saved choices.
  QAction* oneFileSystemAction() const { return oneFileSystem_; }
  // Opens the idle filter's dialog: the window names it and answers it.
  QAction* idleDaysAction() const { return idleDays_; }

  // Shows the menu at `pos` in the list's viewport, its items enabled for the
  // row there (if any), the selection and the list. Returns when it closes.
  void ShowMenu(const QPoint& pos);

  // Opens the folder holding the row's file, with the file selected where
  // the file manager can do that.
  void OpenFolder(std::size_t row);
  // Puts the selected rows' paths on the clipboard once their text is built:
  // text, one a line (PathLines), and a text/uri-list of file:// URLs with
  // the exact bytes. Every byte of both is made on the build's thread; the
  // window's thread only hands them over (ReadyMimeData), so a copy of a
  // million rows does not pause it. Nothing selected: the clipboard is left
  // as it is.
  void CopyPaths();
  // Asks for a file, offering "quillfen-清單.txt" in the searched folder,
  // and writes the selection, or the whole list when nothing is selected, to
  // it in the form its name's suffix names (ExportFormFor).
  void ExportList();
  // Starts writing the selection (or the whole list) to `file`, in the form
  // ExportFormFor names, replacing it only once everything is written; a
  // failure is shown in an error box.
  // Returns whether it started (not while a job or another build runs).
  bool ExportTo(const QString& file);
  // Whether the text of a copy or an export is being built.
  bool Building() const { return task_.Running(); }

 signals:
  // The list, or its selection, was written to `file`: `rows` rows.
  void exported(std::size_t rows, const QString& file);

 private:
  void EnableFor(std::optional<std::size_t> row);
  // Runs `work` on its own thread, its progress told in `steps` units, with
  // the progress window saying `what` past a quarter second; `done` runs on
  // the window's thread once the work ended unstopped. `stopped` is what the
  // user is told when a change of the list stops it.
  void Build(const QString& what, const QString& stopped, std::size_t steps, BackgroundTask::Work work,
             std::function<void()> done);
  void EndBuild();
  // The list is about to change: a build that reads it stops first.
  void StopBuildForListChange();

  ReportView& view_;
  const JobController& jobs_;
  QAction* open_;
  QAction* copy_;
  QAction* export_;
  QAction* oneFileSystem_;
  QAction* idleDays_;
  std::optional<std::size_t> menuRow_;  // the row under the mouse as the menu opened
  const BeforeBuild beforeBuild_;
  const CopyBuilt copyBuilt_;
  QPointer<QProgressDialog> progress_;  // while a build runs
  QString stoppedByChange_;             // what the user is told when the list's change stops a build
  BackgroundTask task_;                 // declared last: stopped before the rest goes
};

}  // namespace quillfen
