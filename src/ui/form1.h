#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "core/result_list.h"
#include "settings/ini_file.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace quillfen {

class ResultModel;

// The one window: its controls, the settings object and the result list.
// Handlers read the controls, call the core, and write the outcome back.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `settings` is where Setting.ini lives (see SettingsFileLocation; a test
  // may give a path of its own). Runs FormCreate.
  explicit TForm1(SettingsLocation settings, QWidget* parent = nullptr);
  ~TForm1() override;

  // Writes the settings; called once when the program ends. May throw
  // IniWriteError, and then nothing has been written.
  void FormDestroy();

  std::int32_t SortDirection() const { return list_.SortDirection(); }
  const ResultList& Results() const { return list_; }
  bool Busy() const { return busy_; }

  // The controls, in the window's declaration order.
  QTreeView* ListView1;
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
  QPushButton* btnSearch;
  QLineEdit* edtDir;
  QLineEdit* edtType;
  QCheckBox* cbx7;
  QCheckBox* cbxSubdir;
  std::unique_ptr<::quillfen::IniFile> IniFile;

 public slots:
  void btnSelectDirClick();
  void btnSearchClick();
  void ListView1ColumnClick(int column);
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void btnDeleteClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void FormCreate(const SettingsLocation& settings);
  bool FormKeyPress(int key);
  std::array<QCheckBox*, 7> MaskBoxes() const;
  void SetButtonsBusy();
  void SetButtonsIdle();

  ResultList list_;
  ResultModel* model_ = nullptr;
  bool busy_ = false;
  bool closeRequested_ = false;  // closed while busy: close once idle
  bool centred_ = false;
};

}  // namespace quillfen
