#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/preset_table.h"
#include "core/removal_pass.h"
#include "core/search_run.h"
#include "jobs/job_controller.h"
#include "platform/state_folder.h"
#include "settings/ini_file.h"
#include "settings/user_choices.h"
#include "ui/folder_field.h"

class QCheckBox;
class QLabel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quillfen {

class ListActions;
class ListSelection;
class ReportView;
class ResultModel;
class StatusLine;

// How the window starts: the folder edtDir shows (the program's own when
// empty), and whether the folder of each search is kept in the settings as
// LastFolder (an installed copy).
struct WindowStart {
  std::string folder;
  bool keepLastFolder = false;
  // Where removal passes keep their journals and the last trash pass its record.
  std::string stateFolder = StateFolder();
};

// The one window: its controls and the settings object. Handlers read the
// controls and hand requests to the job controller, which owns the result
// list; its reports come back here to be shown.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `settings` is where Setting.ini lives (see SettingsFileLocation; a test
  // may give a path of its own). Runs FormCreate.
  explicit TForm1(SettingsLocation settings, WindowStart start = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Writes the settings; called once when the program ends. May throw
  // IniWriteError, and then nothing has been written.
  void FormDestroy();

  std::int32_t SortDirection() const { return jobs_->list().SortDirection(); }
  const ResultList& Results() const { return jobs_->list(); }
  JobController& Jobs() { return *jobs_; }
  bool Busy() const { return jobs_->Busy(); }
  // The start folder of the last search this window started; empty before one.
  const std::string& LastSearchFolder() const { return lastSearchFolder_; }

  // The controls, in the window's declaration order.
  ReportView* ListView1;
  QPushButton* btnSelectDir;
  QPushButton* btnSelectAll;
  QPushButton* btnSelectNone;
  QPushButton* btnDelete;
  QCheckBox* cbxRecycle;
  QGroupBox* GroupBox1;
  QCheckBox* cbx1;
  QCheckBox* cbx2;
  QCheckBox* cbx3;
  QCheckBox* cbx4;
  QCheckBox* cbx5;
  QCheckBox* cbx6;
  QCheckBox* cbxCustom;
  // Right of the custom field, in the group's room there: opens the menu of
  // presets (MakePresetMenu).
  QToolButton* btnPresets;
  QPushButton* btnSearch;
  FolderField* edtDir;  // a line edit that keeps the folder's bytes
  QLineEdit* edtType;
  QCheckBox* cbx7;
  QCheckBox* cbxSubdir;
  // The status line's own controls (see StatusLine): its text, and at its
  // right end the stop button while a job runs, and the undo of the last
  // trash pass while it can be undone.
  QLabel* lblStatus;
  QPushButton* btnStop;
  QPushButton* btnUndo;
  // In the list's menu: deletes the last trash pass's items from the trash,
  // after a question; enabled while 復原 is offered.
  QAction* actEmptyPass;
  std::unique_ptr<::quillfen::IniFile> IniFile;

 public slots:
  void btnSelectDirClick();
  void btnSearchClick();
  void ListView1ColumnClick(int section);
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void btnDeleteClick();
  void btnStopClick();
  void btnUndoClick();
  void EmptyLastPass();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  // Puts the preset's masks in the custom field and ticks 自訂: added to
  // those there, without repeating one, when 自訂 is ticked; in place of
  // them when not, as they were not being searched.
  void AddPreset(const Preset& preset);
  void FormCreate(const SettingsLocation& settings, const WindowStart& start);
  bool FormKeyPress(int key);
  std::array<QCheckBox*, kBuiltInMasks.size()> MaskBoxes() const;
  // The choices the controls show, both ways: read for a search and for
  // saving at exit, shown at start.
  UserChoices ReadChoices() const;
  void ShowChoices(const UserChoices& choices);
  void MirrorOptions();
  // Asks for the idle days in their dialog; kept for the next search.
  void AskIdleDays();
  void ShowIdleDays(int days);
  void SetButtonsBusy();
  void SetButtonsIdle();
  void JobStarted(JobController::Job job);
  void JobFinished(JobController::Job job);
  void ShowSearchProgress(const SearchProgress& progress);
  void ShowRemovalProgress(const RemovalProgress& progress);
  void ShowTotals();
  // Shows `notice` before the totals until the selection or the list changes.
  void ShowNotice(const QString& notice);
  // The pass Delete and 刪除 start: to the trash or, after the question,
  // for good, as cbxRecycle says; `permanent` always asks and deletes for good.
  void RemoveSelected(bool permanent);
  // After the list was reset, the keys move from the first selected row (or the first).
  void PlaceCurrentRow();
  void SetToolTips();
  void ShowSortOrder();
  void LockSelection(bool locked);
  void FocusListOrWindow();
  void ShowUndoFailure(std::size_t count, const RemovalFailure& first);
  PassSummary::Kind RunningPassKind() const;

  JobController* jobs_ = nullptr;
  ListActions* listActions_ = nullptr;  // the list's menu, with the one-file-system choice
  ResultModel* model_ = nullptr;
  ListSelection* selection_ = nullptr;  // the list's selection as the view's selection model
  StatusLine* statusLine_ = nullptr;
  QPalette listPalette_;  // the list's colours while its selection may change
  bool placed_ = false;
  QString notice_;            // shown before the totals until the next change
  std::string missingStart_;  // the folder the window opened at, when it does not exist, until a search
  // Escape stops a running search, pass or undo once; a second Escape closes as usual.
  bool escapeStopped_ = false;
  bool keepLastFolder_ = false;
  std::string lastSearchFolder_;
  int idleDays_ = 0;  // the idle filter of the next search, 0 = off
};

}  // namespace quillfen
