#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <system_error>
#include <variant>

#include "actions/pass_texts.h"
#include "actions/removal_texts.h"
#include "actions/search_plan.h"
#include "actions/search_texts.h"
#include "core/built_in_masks.h"
#include "core/size_text.h"
#include "platform/program_path.h"
#include "settings/user_choices.h"
#include "text/blank_trim.h"
#include "text/utf8_sequence.h"
#include "ui/app_icon.h"
#include "ui/app_title.h"
#include "ui/colour_contrast.h"
#include "ui/file_dialogs.h"
#include "ui/folder_drop.h"
#include "ui/folder_field.h"
#include "ui/idle_days_dialog.h"
#include "ui/list_actions.h"
#include "ui/list_columns.h"
#include "ui/list_selection.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/preset_menu.h"
#include "ui/report_view.h"
#include "ui/result_model.h"
#include "ui/row_delegate.h"
#include "ui/status_line.h"
#include "ui/status_messages.h"
#include "ui/window_font.h"
#include "ui/window_placement.h"

namespace quillfen {
namespace {

constexpr int kClientWidth = 734;
// The status line below the list adds its height to the window.
constexpr int kClientHeight = 532 + StatusLine::kHeight;
constexpr QRect kListGeometry(0, 128, 733, 402);
// The two controls of the top row that follow the window's width.
constexpr QRect kFolderFieldGeometry(8, 10, 565, 21);
constexpr QRect kSelectDirGeometry(588, 8, 120, 25);
// Room for three rows of the list: below this the window would hide controls.
constexpr QSize kMinimumSize(kClientWidth, kClientHeight - kListGeometry.height() + 60);
// The window manager's decorations before it has drawn any: a title bar and thin edges.
constexpr QMargins kGuessedFrame(4, 32, 4, 4);

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

template <typename T>
T* Make(QWidget* parent, const char* name, QRect geometry) {
  T* widget = new T(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QPushButton* Button(QWidget* parent, const char* name, QRect geometry, const char* text) {
  QPushButton* button = Make<QPushButton>(parent, name, geometry);
  button->setText(QString::fromUtf8(text));
  button->setAutoDefault(false);
  return button;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, QRect geometry, std::string_view text, bool ticked) {
  QCheckBox* box = Make<QCheckBox>(parent, name, geometry);
  box->setText(PathText(text));
  box->setChecked(ticked);
  return box;
}

}  // namespace

TForm1::TForm1(SettingsLocation settings, WindowStart start, QWidget* parent) : QWidget(parent) {
  CreateControls();
  FormCreate(settings, start);
  MirrorOptions();
  ShowTotals();
  ShowSortOrder();
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  // The view and its model go before the controller whose list they show.
  delete ListView1;
  delete model_;
  delete jobs_;
}

void TForm1::CreateControls() {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  setWindowIcon(AppIcon());
  setFont(WindowFont());
  resize(kClientWidth, kClientHeight);

  // Created in the window's declaration order; geometry and texts as laid out.
  ListView1 = Make<ReportView>(this, "ListView1", kListGeometry);
  btnSelectDir = Button(this, "btnSelectDir", kSelectDirGeometry, "選擇資料夾(&F)");
  btnSelectAll = Button(this, "btnSelectAll", {484, 68, 85, 25}, "全選(&A)");
  btnSelectNone = Button(this, "btnSelectNone", {484, 96, 85, 25}, "全不選(&N)");
  btnDelete = Button(this, "btnDelete", {580, 96, 120, 25}, "刪除(&D)");
  cbxRecycle = CheckBox(this, "cbxRecycle", {580, 72, 140, 17}, "丟到資源回收筒(&R)", true);
  GroupBox1 = Make<QGroupBox>(this, "GroupBox1", {8, 37, 465, 76});
  GroupBox1->setTitle(QString::fromUtf8("欲刪除的檔案類型"));
  const int x[] = {8, 73, 138, 204, 269, 334};
  QCheckBox** boxes[] = {&cbx1, &cbx2, &cbx3, &cbx4, &cbx5, &cbx6};
  for (int i = 0; i < 6; ++i) {
    const std::string name = "cbx" + std::to_string(i + 1);
    *boxes[i] =
        CheckBox(GroupBox1, name.c_str(), {x[i], 50, 52, 20}, kBuiltInMasks[i].mask, kBuiltInMasks[i].tickedByDefault);
  }
  cbxCustom = CheckBox(GroupBox1, "cbxCustom", {8, 24, 95, 20}, "自訂", false);
  btnSearch = Button(this, "btnSearch", {484, 40, 85, 25}, "開始搜尋(&S)");
  edtDir = Make<FolderField>(this, "edtDir", kFolderFieldGeometry);
  edtType = Make<QLineEdit>(GroupBox1, "edtType", {64, 24, 369, 21});
  edtType->setText("*.*");
  edtType->raise();  // lies over the right part of cbxCustom's box
  btnPresets = Make<QToolButton>(GroupBox1, "btnPresets", {436, 23, 24, 23});
  btnPresets->setText(Utf8("預設清單"));
  btnPresets->setArrowType(Qt::DownArrow);  // the room holds an arrow, not the words
  btnPresets->setAccessibleName(Utf8("預設清單"));
  QMenu* presets = MakePresetMenu(this, [this](const Preset& preset) { AddPreset(preset); });
  connect(btnPresets, &QToolButton::clicked, this,
          [this, presets] { presets->popup(btnPresets->mapToGlobal(QPoint(0, btnPresets->height()))); });
  cbx7 = CheckBox(GroupBox1, "cbx7", {400, 52, 60, 17}, kBuiltInMasks[6].mask, kBuiltInMasks[6].tickedByDefault);
  cbxSubdir = CheckBox(this, "cbxSubdir", {580, 44, 130, 17}, "搜尋子資料夾(&u)", true);
  statusLine_ =
      Make<StatusLine>(this, "StatusLine", {0, kClientHeight - StatusLine::kHeight, kClientWidth, StatusLine::kHeight});
  lblStatus = statusLine_->label();
  btnStop = statusLine_->stopButton();
  btnUndo = statusLine_->undoButton();
  setMinimumSize(kMinimumSize);
  // What assistive technology calls the controls that show no caption of their own.
  edtDir->setAccessibleName(Utf8("要搜尋的資料夾"));
  edtType->setAccessibleName(Utf8("自訂的檔案類型"));
  ListView1->setAccessibleName(Utf8("找到的檔案"));

  btnSelectAll->setEnabled(false);
  btnSelectNone->setEnabled(false);
  btnDelete->setEnabled(false);

  // The result list, owned by the controller: report view, whole rows, several at once, read-only.
  jobs_ = new JobController(this);
  model_ = new ResultModel(*jobs_, this);
  ListView1->setModel(model_);
  // The view's commands change the list's selection directly; the view paints it from there.
  QItemSelectionModel* plain = ListView1->selectionModel();
  selection_ = new ListSelection(*jobs_, model_, ListView1);
  ListView1->setSelectionModel(selection_);
  delete plain;
  ListView1->SetRowSelected([this](int row) { return selection_->RowSelected(row); });
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Clicks sort through ListView1ColumnClick (the view has no sorting of its
  // own); the header only shows the column and direction the list is sorted by.
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSortIndicatorShown(true);
  // A long path loses its folder part's middle, not its file name; the
  // tooltip shows it whole.
  ListView1->setItemDelegate(new RowDelegate(ListView1));
  ListView1->setTextElideMode(Qt::ElideMiddle);
  ListView1->header()->setStretchLastSection(false);
  LayOutListColumns(*ListView1, 0);
  QPalette palette = ListView1->palette();  // keep the selection visible without focus
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  ListView1->setPalette(palette);
  listPalette_ = palette;

  setTabOrder(btnSelectDir, edtDir);
  setTabOrder(edtDir, cbxCustom);
  setTabOrder(cbxCustom, edtType);
  setTabOrder(edtType, btnPresets);
  setTabOrder(btnPresets, cbx1);
  setTabOrder(cbx1, cbx2);
  setTabOrder(cbx2, cbx3);
  setTabOrder(cbx3, cbx4);
  setTabOrder(cbx4, cbx5);
  setTabOrder(cbx5, cbx6);
  setTabOrder(cbx6, cbx7);
  setTabOrder(cbx7, btnSearch);
  setTabOrder(btnSearch, btnSelectAll);
  setTabOrder(btnSelectAll, btnSelectNone);
  setTabOrder(btnSelectNone, cbxRecycle);
  setTabOrder(cbxRecycle, btnDelete);
  setTabOrder(btnDelete, ListView1);
  setTabOrder(ListView1, cbxSubdir);
  setTabOrder(cbxSubdir, btnStop);
  setTabOrder(btnStop, btnUndo);

  connect(btnSelectDir, &QPushButton::clicked, this, &TForm1::btnSelectDirClick);
  connect(btnSearch, &QPushButton::clicked, this, &TForm1::btnSearchClick);
  connect(btnSelectAll, &QPushButton::clicked, this, &TForm1::btnSelectAllClick);
  connect(btnSelectNone, &QPushButton::clicked, this, &TForm1::btnSelectNoneClick);
  connect(btnDelete, &QPushButton::clicked, this, &TForm1::btnDeleteClick);
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView1ColumnClick);
  connect(model_, &QAbstractItemModel::modelReset, this, &TForm1::ShowSortOrder);
  connect(model_, &QAbstractItemModel::modelReset, this, &TForm1::PlaceCurrentRow);
  connect(ListView1, &ReportView::removeRequested, this, &TForm1::RemoveSelected);
  connect(btnStop, &QPushButton::clicked, this, &TForm1::btnStopClick);
  connect(btnUndo, &QPushButton::clicked, this, &TForm1::btnUndoClick);
  // Ctrl+Z anywhere in the window but an edit field, which keeps it to undo its typing.
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, [this] {
    if (btnUndo->isVisible() && btnUndo->isEnabled()) btnUndoClick();
  });
  connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] {
    notice_.clear();
    ShowTotals();
  });

  // A running job reads the boxes as they are at each moment it needs them.
  for (QCheckBox* box : MaskBoxes()) connect(box, &QCheckBox::toggled, this, &TForm1::MirrorOptions);
  connect(cbxSubdir, &QCheckBox::toggled, this, &TForm1::MirrorOptions);
  connect(jobs_, &JobController::jobStarted, this, &TForm1::JobStarted);
  connect(jobs_, &JobController::jobFinished, this, &TForm1::JobFinished);
  connect(jobs_, &JobController::searchProgress, this, &TForm1::ShowSearchProgress);
  connect(jobs_, &JobController::removalProgress, this, &TForm1::ShowRemovalProgress);
  connect(jobs_, &JobController::removalFailed, this, [this](const RemovalFailure& failure) {
    ShowMessage(this, MessageKind::Error, PathText(RemovalFailureText(failure)));
  });
  connect(jobs_, &JobController::undoFailed, this, &TForm1::ShowUndoFailure);
  connect(jobs_, &JobController::searchFailed, this,
          [this](const std::string& reason) { ShowMessage(this, MessageKind::Error, SearchFailureText(reason)); });
  // A job that could not start changed nothing: the window stays as it was.
  connect(jobs_, &JobController::jobNotStarted, this, [this](JobController::Job, const std::string& reason) {
    ShowMessage(this, MessageKind::Error, JobStartFailureText(reason));
  });
  // A sort that failed kept the old order; the status line says so until the next change of the totals.
  connect(jobs_, &JobController::sortFailed, this,
          [this](const std::string& reason) { ShowNotice(SortFailureText(reason)); });

  // Sorting by keyboard, as a header click sorts: the keys work anywhere in
  // the window, and the list's menu shows them with the list's own actions.
  const auto sortAction = [this](const char* text, Qt::Key key, SortColumn column) {
    auto* action = new QAction(Utf8(text), ListView1);
    action->setShortcut(QKeySequence(Qt::CTRL | key));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, [this, column] { ListView1ColumnClick(SectionOf(column)); });
    ListView1->addAction(action);
  };
  sortAction("依檔案名稱排序(&N)", Qt::Key_1, SortColumn::kName);
  sortAction("依大小排序(&S)", Qt::Key_2, SortColumn::kSize);
  sortAction("依修改時間排序(&M)", Qt::Key_3, SortColumn::kModified);
  // Offered while 復原 is: the same pass, deleted from the trash instead.
  actEmptyPass = new QAction(Utf8("從資源回收筒清除上次丟入的項目(&X)…"), ListView1);
  actEmptyPass->setObjectName(QStringLiteral("actEmptyPass"));
  actEmptyPass->setEnabled(false);
  connect(actEmptyPass, &QAction::triggered, this, &TForm1::EmptyLastPass);
  ListView1->addAction(actEmptyPass);
  listActions_ = new ListActions(*ListView1, *jobs_);
  connect(listActions_->idleDaysAction(), &QAction::triggered, this, &TForm1::AskIdleDays);
  connect(listActions_, &ListActions::exported, this,
          [this](std::size_t rows, const QString& file) { ShowNotice(ExportedText(rows, file)); });
  SetToolTips();
  new FolderDrop(*this, *edtDir);

  // Every key reaches the window before the focused control.
  qApp->installEventFilter(this);
}

std::array<QCheckBox*, kBuiltInMasks.size()> TForm1::MaskBoxes() const {
  return {cbx1, cbx2, cbx3, cbx4, cbx5, cbx6, cbx7};
}

void TForm1::MirrorOptions() {
  const auto boxes = MaskBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) jobs_->SetBuiltInTicked(i, boxes[i]->isChecked());
  jobs_->SetSubdirectories(cbxSubdir->isChecked());
}

void TForm1::SetToolTips() {
  const auto tip = [](QWidget* widget, const char* text) { widget->setToolTip(QString::fromUtf8(text)); };
  // What each built-in mask catches, in plain words.
  tip(cbx1, "編輯器留下的備份檔：副檔名以 ~ 結尾，例如 report.txt~");
  tip(cbx2, "連結器記錄增量連結狀態的檔案：副檔名為 il 加一個字元，例如 .ilk、.ild、.ilc");
  tip(cbx3, "除錯用的符號表檔（.tds）");
  tip(cbx4, "編譯器產生的目的檔（.obj）");
  tip(cbx5, "備份檔（.bak）");
  tip(cbx6, "開發環境記下視窗與開啟檔案配置的桌面配置檔（.dsk）");
  tip(cbx7, "編輯器留下的備份檔：副檔名以 ~ 開頭，例如 unit1.~pas");
  tip(cbxCustom, "勾選後也搜尋右邊欄位中的檔案類型");
  tip(btnPresets, "預設清單：把一種專案的建置產物加到自訂欄位，並勾選「自訂」");
  tip(edtType,
      "可使用萬用字元 * 跟 ? , 可輸入多組檔案類型, 彼此用 ; 隔開\n"
      "* 代表任意個字元（也可以沒有），? 代表剛好一個字元，不分大小寫；\n"
      "例如 *.tmp;*.log;~*\n"
      "NAME/ 把整個資料夾列為一列；NAME/{../檔名|檔名} 只在旁邊或裡面有\n"
      "該檔時才列出（預設清單即如此寫成，例如 target/{../Cargo.toml}）");
  tip(edtDir, "要搜尋的資料夾；也可以把資料夾拖放到視窗上");
  tip(btnSelectDir, "選擇要搜尋的資料夾（Alt+F）");
  tip(btnSearch, "在資料夾中搜尋勾選的檔案類型（Alt+S）");
  tip(btnSelectAll, "選取清單中的所有檔案（Alt+A，清單中 Ctrl+A）");
  tip(btnSelectNone, "取消選取所有檔案（Alt+N）");
  tip(cbxRecycle, "勾選時刪除的檔案丟到資源回收筒，可以復原；未勾選時永久刪除（Alt+R）");
  tip(btnDelete, "刪除選取的檔案（Alt+D，清單中 Delete；Shift+Delete 永久刪除）");
  tip(cbxSubdir, "也搜尋所有子資料夾（Alt+U）");
  tip(btnStop, "停止執行中的工作（Alt+T 或 Esc）");
  tip(btnUndo, "把上次丟到資源回收筒的檔案放回原處（Ctrl+Z）");
}

void TForm1::FormCreate(const SettingsLocation& settings, const WindowStart& start) {
  edtDir->SetFolder(start.folder.empty() ? ProgramFolder() : start.folder);
  if (!start.folder.empty() && FolderMissing(start.folder)) missingStart_ = start.folder;
  keepLastFolder_ = start.keepLastFolder;
  jobs_->SetStateFolder(start.stateFolder);
  // An earlier run's trash pass, still undoable: offered until this window searches or removes.
  jobs_->OfferSavedTrashPass();
  statusLine_->SetUndoShown(jobs_->CanUndo());
  actEmptyPass->setEnabled(jobs_->CanUndo());
  IniFile = std::make_unique<quillfen::IniFile>(settings);
  ShowChoices(LoadChoices(*IniFile));
}

void TForm1::ShowChoices(const UserChoices& choices) {
  const auto boxes = MaskBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(choices.masks[i]);
  cbxSubdir->setChecked(choices.searchSubdir);
  cbxCustom->setChecked(choices.custom);
  edtType->setText(PathText(choices.customType));
  cbxRecycle->setChecked(choices.allowUndo);
  listActions_->oneFileSystemAction()->setChecked(choices.oneFileSystem);
  ShowIdleDays(choices.idleDays);
}

void TForm1::ShowIdleDays(int days) {
  idleDays_ = days;
  listActions_->idleDaysAction()->setText(IdleDaysActionText(days));
}

void TForm1::AskIdleDays() {
  IdleDaysDialog dialog(idleDays_, this);
  if (dialog.exec() == QDialog::Accepted) ShowIdleDays(dialog.Days());
}

UserChoices TForm1::ReadChoices() const {
  UserChoices choices;
  const auto boxes = MaskBoxes();
  for (std::size_t i = 0; i < boxes.size(); ++i) choices.masks[i] = boxes[i]->isChecked();
  choices.searchSubdir = cbxSubdir->isChecked();
  choices.custom = cbxCustom->isChecked();
  choices.customType = PathBytes(edtType->text());
  choices.allowUndo = cbxRecycle->isChecked();
  choices.oneFileSystem = listActions_->oneFileSystemAction()->isChecked();
  choices.idleDays = idleDays_;
  if (keepLastFolder_) choices.lastFolder = lastSearchFolder_;
  return choices;
}

void TForm1::FormDestroy() {
  if (!IniFile) return;
  SaveChoices(*IniFile, ReadChoices());
  IniFile.reset();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this && !QApplication::activeModalWidget()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (FormKeyPress(key->key())) return true;  // a stop, which the focused control does not see
    // Enter presses the focused button, as Space does; no button is the
    // default, so Enter anywhere else still starts nothing.
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      if (!key->isAutoRepeat() && button->isEnabled() && button->hasFocus()) button->click();
      return true;
    }
  }
  return false;  // the key still goes on to the focused control
}

bool TForm1::FormKeyPress(int key) {
  if (key != Qt::Key_Escape) return false;
  // A search stopped lists what it found; a pass or an undo stopped halfway
  // keeps what it did and can be undone or repeated. Escape stops any of
  // them as 停止 does, and only a second one closes.
  const JobController::Job job = jobs_->running();
  const bool stoppable =
      job == JobController::Job::Search || job == JobController::Job::Removal || job == JobController::Job::Undo ||
      job == JobController::Job::Emptying;
  if (stoppable && !escapeStopped_) {
    escapeStopped_ = true;
    jobs_->Stop();
    return true;
  }
  close();
  return false;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Nothing of a running job is worth waiting for: it is abandoned and the
  // window closes at once; the settings are still written afterwards.
  jobs_->Abandon();
  QWidget::closeEvent(event);
}

void TForm1::AddPreset(const Preset& preset) {
  const std::string list = cbxCustom->isChecked() ? PathBytes(edtType->text()) : std::string();
  edtType->setText(PathText(WithMasksAdded(list, preset.masks)));
  cbxCustom->setChecked(true);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  // The list follows the window's size, its File Name column taking the
  // width (the Modified column its share once it fits); the status line stays below it, as wide as the window. The
  // width gained also goes to the folder field, 選擇資料夾 staying at its right.
  const int gained = std::max(0, width() - kClientWidth);
  ListView1->setGeometry(0, kListGeometry.top(), width() - (kClientWidth - kListGeometry.width()),
                         height() - (kClientHeight - kListGeometry.height()));
  LayOutListColumns(*ListView1, gained);
  edtDir->setGeometry(kFolderFieldGeometry.adjusted(0, 0, gained, 0));
  btnSelectDir->setGeometry(kSelectDirGeometry.translated(gained, 0));
  statusLine_->setGeometry(0, height() - StatusLine::kHeight, width(), StatusLine::kHeight);
  QWidget::resizeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
  if (!placed_ && !isMaximized() && !isMinimized()) {
    placed_ = true;
    if (const QScreen* screen = this->screen()) {
      const QMargins drawn(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                           frameGeometry().right() - geometry().right(),
                           frameGeometry().bottom() - geometry().bottom());
      const QMargins frame = drawn.isNull() ? kGuessedFrame : drawn;
      const QRect client = PlaceWindow(screen->availableGeometry(), size(), minimumSize(), frame);
      resize(client.size());
      if (drawn.isNull() && windowHandle() != nullptr) {
        // The frame is not drawn yet, so a frame position would be taken for
        // the client's by some window managers, which then draw the title
        // bar above the screen. The client's own position is placed as
        // asked by every one of them (static gravity).
        windowHandle()->setPosition(client.topLeft());
      } else {
        move(client.topLeft() - QPoint(frame.left(), frame.top()));
      }
    }
  }
  QWidget::showEvent(event);
}

void TForm1::FocusListOrWindow() {
  if (jobs_->list().empty()) {
    setFocus();
  } else {
    ListView1->setFocus();
  }
}

void TForm1::LockSelection(bool locked) {
  ListView1->setSelectionMode(locked ? QAbstractItemView::NoSelection : QAbstractItemView::ExtendedSelection);
  // While a removal pass works on the selected rows they show greyed: the
  // selection cannot change until it ends.
  QPalette palette = listPalette_;
  if (locked) {
    // Grey, but still as readable as text needs to be (a contrast of 4.5).
    const QColor text = listPalette_.color(QPalette::Active, QPalette::HighlightedText);
    const QColor grey = GreyBehind(text, listPalette_.color(QPalette::Disabled, QPalette::Highlight), 4.5);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Highlight, grey);
      palette.setColor(group, QPalette::HighlightedText, text);
    }
  }
  ListView1->setPalette(palette);
}

void TForm1::SetButtonsBusy() {
  QWidget* focused = focusWidget();
  bool buttonFocused = false;
  for (QPushButton* button : {btnSelectDir, btnSearch, btnSelectAll, btnSelectNone, btnDelete}) {
    buttonFocused = buttonFocused || button == focused;
    button->setEnabled(false);
  }
  // Qt would hand the focus on to the next control, a check box, where a
  // Space meant for the button would silently change an option.
  buttonFocused = buttonFocused || btnUndo->hasFocus();
  if (buttonFocused) FocusListOrWindow();
  statusLine_->SetUndoShown(false);
  actEmptyPass->setEnabled(false);
}

void TForm1::SetButtonsIdle() {
  btnSearch->setEnabled(true);
  btnSelectDir->setEnabled(true);
  const bool rows = !jobs_->list().empty();
  for (QPushButton* button : {btnSelectAll, btnSelectNone, btnDelete}) button->setEnabled(rows);
}

void TForm1::JobStarted(JobController::Job job) {
  escapeStopped_ = false;
  notice_.clear();
  if (job == JobController::Job::Search) missingStart_.clear();
  SetButtonsBusy();
  statusLine_->SetStopShown(job != JobController::Job::Sort);
  if (job == JobController::Job::Removal) LockSelection(true);
  // Something to read at once, before the job's first report.
  StatusText status = SortingText();
  if (job == JobController::Job::Search) status = SearchProgressText({});
  if (job == JobController::Job::Removal || job == JobController::Job::Undo || job == JobController::Job::Emptying) {
    const auto [files, bytes] = jobs_->RemovalTotal();
    status = RemovalProgressText({.done = 0, .total = files, .bytesDone = 0, .bytesTotal = bytes}, RunningPassKind());
  }
  statusLine_->SetStatus(status);
}

PassSummary::Kind TForm1::RunningPassKind() const {
  if (jobs_->running() == JobController::Job::Undo) return PassSummary::Kind::Restored;
  if (jobs_->running() == JobController::Job::Emptying) return PassSummary::Kind::Emptied;
  return jobs_->RemovalRecycles() ? PassSummary::Kind::Trashed : PassSummary::Kind::Deleted;
}

void TForm1::JobFinished(JobController::Job job) {
  escapeStopped_ = false;
  LockSelection(false);
  // A hidden button would hand the focus on to the next control, an edit
  // field, where a Space meant for the button would replace its text.
  const bool stopFocused = btnStop->hasFocus();
  SetButtonsIdle();
  if (stopFocused || (job == JobController::Job::Search && !jobs_->list().empty())) FocusListOrWindow();
  statusLine_->SetStopShown(false);
  statusLine_->SetUndoShown(jobs_->CanUndo());
  actEmptyPass->setEnabled(jobs_->CanUndo());
  ShowTotals();
}

void TForm1::ShowSearchProgress(const SearchProgress& progress) {
  statusLine_->SetStatus(SearchProgressText(progress));
}

void TForm1::ShowRemovalProgress(const RemovalProgress& progress) {
  statusLine_->SetStatus(RemovalProgressText(progress, RunningPassKind()));
}

void TForm1::ShowTotals() {
  if (jobs_->Busy()) return;
  const ResultList& list = jobs_->list();
  // Counted as the question and a pass's outcome count (CountOf): the files
  // and folders folder rows hold too, the totals' "rows" being both together.
  const RowCount& all = jobs_->ListCount();  // counted once per change of the list
  const RowCount selected = list.SelectedRowCount();
  StatusText status = TotalsText(all.files + all.folders, all.bytes, selected.files + selected.folders, selected.bytes,
                                 jobs_->lastSearch(), jobs_->lastPass(), all.folders, selected.folders,
                                 list.GuardedCount(), selected.freed, all.freed);
  if (!notice_.isEmpty()) {
    status.lead = status.lead.isEmpty() ? notice_ : notice_ + QString::fromUtf8("　") + status.lead;
  }
  if (!missingStart_.empty()) AddMissingFolder(status, missingStart_);
  statusLine_->SetStatus(status);
}

void TForm1::ShowNotice(const QString& notice) {
  notice_ = notice;
  ShowTotals();
}

void TForm1::PlaceCurrentRow() {
  const ResultList& list = jobs_->list();
  if (list.empty()) return;
  ListView1->PlaceCurrentRow(static_cast<int>(list.FirstSelected().value_or(0)));
}

void TForm1::btnSelectDirClick() {
  // The browser opens where the user already is, when the typed folder
  // exists and the browser can reach it by name (it takes names as UTF-8).
  const std::string typed(TrimControlsAndSpaces(edtDir->Folder()));
  std::error_code error;
  QString start;
  if (!typed.empty() && IsWellFormedUtf8(typed) && std::filesystem::is_directory(typed, error)) {
    start = PathText(typed);
  }
  const QString folder = ChooseFolder(this, Utf8("請選擇一個要搜尋的資料夾."), start);
  if (!folder.isEmpty()) edtDir->SetFolder(PathBytes(folder));
}

void TForm1::btnSearchClick() {
  if (jobs_->Busy()) return;
  // The custom list is read once, here; the other boxes are read as the search needs them.
  std::variant<SearchPlan, SearchRefusal> planned = PlanSearch(ReadChoices(), edtDir->Folder());
  if (const auto* refusal = std::get_if<SearchRefusal>(&planned)) {
    if (refusal->kind != SearchRefusal::Kind::NoFolder) edtDir->SetFolder(refusal->folder);
    ShowMessage(this, MessageKind::Plain, PathText(SearchRefusalText(*refusal)));
    return;
  }
  SearchPlan& plan = std::get<SearchPlan>(planned);
  edtDir->SetFolder(plan.request.startFolder);
  lastSearchFolder_ = plan.request.startFolder;
  MirrorOptions();
  jobs_->StartSearch(std::move(plan.request));
}

void TForm1::ListView1ColumnClick(int section) {
  // A section that is no sort column (none today) sorts nothing.
  const std::optional<SortColumn> column = SortColumnAt(section);
  if (!column) return;
  jobs_->ColumnClick(*column);
  // The header flips its own indicator on a click; the list decides.
  ShowSortOrder();
}

void TForm1::ShowSortOrder() {
  const ResultList& list = jobs_->list();
  const int section = SectionOf(list.SortColumn());
  ListView1->header()->setSortIndicator(section, list.SortedDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Told to assistive technology too (a changed description is announced).
  const QString column = model_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
  ListView1->setAccessibleDescription(Utf8(list.SortedDescending() ? "依 %1 遞減排序" : "依 %1 遞增排序").arg(column));
}

void TForm1::btnSelectAllClick() {
  ListView1->setFocus();
  selection_->SelectAll();
}

void TForm1::btnSelectNoneClick() {
  ListView1->setFocus();
  selection_->SelectNone();
}

void TForm1::btnDeleteClick() { RemoveSelected(false); }

void TForm1::RemoveSelected(bool permanent) {
  if (jobs_->Busy() || !btnDelete->isEnabled()) return;
  const ResultList& list = jobs_->list();
  // An empty pass would only throw away the undo on offer.
  if (list.SelectedCount() == 0) {
    ShowNotice(NothingSelectedText());
    return;
  }
  // The mode is read once: the whole pass goes to the trash, or the whole
  // pass is deleted for good after the user has said so.
  const bool recycle = !permanent && cbxRecycle->isChecked();
  if (!recycle) {
    if (!AskQuestion(this, DeleteQuestionText(SelectedRemovalSize(list)), Utf8("刪除"), Utf8("取消"))) return;
  }
  jobs_->StartRemoval(recycle);
}

void TForm1::btnStopClick() { jobs_->Stop(); }

void TForm1::btnUndoClick() {
  if (!jobs_->CanUndo()) return;
  jobs_->StartUndo();
}

void TForm1::EmptyLastPass() {
  if (!jobs_->CanUndo()) return;
  if (!AskQuestion(this, Utf8(EmptyQuestion(jobs_->EmptyingCounts())), Utf8("刪除"), Utf8("取消"))) return;
  jobs_->StartEmptying();
}

void TForm1::ShowUndoFailure(std::size_t count, const RemovalFailure& first) {
  ShowMessage(this, MessageKind::Error, UndoFailureText(count, RemovalFailureText(first)));
}

}  // namespace quillfen
