#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>

class QAction;
class QPoint;

namespace quillfen {

class JobController;
class ReportView;

// What the result list offers besides selecting and deleting: a context menu
// (open the containing folder, copy the paths, export the list), Ctrl+C to
// copy, and a double-click to open a row's folder. Paths stay raw bytes all
// the way to the clipboard and the exported file. Nothing is offered while a
// job runs: the list is about to change under it.
//
// It lives as long as `view`, which it is a child of; `jobs` owns the list
// the view shows and must outlive the view.
class ListActions : public QObject {
  Q_OBJECT

 public:
  ListActions(ReportView& view, const JobController& jobs);

  QAction* openAction() const { return open_; }
  QAction* copyAction() const { return copy_; }
  QAction* exportAction() const { return export_; }

  // Shows the menu at `pos` in the list's viewport, its items enabled for the
  // row there (if any), the selection and the list. Returns when it closes.
  void ShowMenu(const QPoint& pos);

  // Opens the folder holding the row's file, with the file selected where
  // the file manager can do that.
  void OpenFolder(std::size_t row);
  // Puts the selected rows' paths on the clipboard: text, one a line, and a
  // text/uri-list of file:// URLs with the exact bytes. Nothing selected:
  // the clipboard is left as it is.
  void CopyPaths();
  // Asks for a file and writes the selection, or the whole list when nothing
  // is selected, to it.
  void ExportList();
  // Writes the selection (or the whole list) to `file`, replacing it only
  // once everything is written; a failure is shown in an error box. Returns
  // whether the file was written.
  bool ExportTo(const QString& file);

 signals:
  // The list, or its selection, was written to `file`: `rows` rows.
  void exported(std::size_t rows, const QString& file);

 private:
  void EnableFor(std::optional<std::size_t> row);

  ReportView& view_;
  const JobController& jobs_;
  QAction* open_;
  QAction* copy_;
  QAction* export_;
  std::optional<std::size_t> menuRow_;  // the row under the mouse as the menu opened
};

}  // namespace quillfen
