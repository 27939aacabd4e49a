// The folder the window opens at, and the folder of the last search that an
// installed copy keeps in its settings.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "../temp_tree.h"
#include "platform/program_path.h"
#include "settings/user_choices.h"
#include "ui/folder_field.h"
#include "ui/form1.h"
#include "ui/path_text.h"

using quillfen::PathText;
using quillfen::TForm1;
using quillfen::WindowStart;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;

class WindowStartTest : public QObject {
  Q_OBJECT

 private:
  // Searches `folder` as typed, without a trailing '/'.
  static void Search(TForm1& form, const std::string& folder) {
    form.edtDir->setText(PathText(folder));
    QTest::mouseClick(form.btnSearch, Qt::LeftButton);
    // Waits up to 20 seconds for the form to stop being busy; on a timeout the macro returns from
    // Search alone, not from the calling test.
    QTRY_VERIFY_WITH_TIMEOUT(!form.Busy(), 20000);
  }

 private slots:
  void startFolderIsShown() {
    TempTree settings;
    // The lone \xe9 byte is not valid UTF-8, so this also checks that the field gives the folder
    // back byte for byte.
    const std::string folder = "/no/such/caf\xe9 folder/";
    TForm1 form(settings.Path("Setting.ini"), WindowStart{.folder = folder, .keepLastFolder = true});
    QCOMPARE(form.edtDir->Folder(), folder);
    QVERIFY(form.LastSearchFolder().empty());
    // No search, nothing to keep: the file has no LastFolder.
    form.FormDestroy();
    QVERIFY(ReadBytes(settings.Path("Setting.ini")).value().find("LastFolder") == std::string::npos);

    // Built without a WindowStart, the form opens at the program's own folder.
    TForm1 plain(settings.Path("Setting.ini"));
    QCOMPARE(plain.edtDir->Folder(), quillfen::ProgramFolder());
  }

  void lastSearchIsKeptByAnInstalledCopy() {
    TempTree files;
    files.Folder("one");
    files.Folder("two \xff");
    // Each round gets its own settings tree, so the folder saved by the installed round cannot
    // show up in the other.
    for (const bool installed : {true, false}) {
      TempTree settings;
      const std::string path = settings.Path("Setting.ini");
      TForm1 form(path, WindowStart{.folder = files.root(), .keepLastFolder = installed});
      Search(form, files.Path("one"));
      // The second search must replace the first, and its \xff byte must survive both the field
      // and the settings file.
      Search(form, files.Path("two \xff"));
      QCOMPARE(form.LastSearchFolder(), files.Path("two \xff/"));
      form.FormDestroy();
      // Loads the file afresh once FormDestroy has run; LastSearchFolder is set in both rounds,
      // yet only the installed one may save it.
      const std::string kept = quillfen::LoadChoices(quillfen::IniFile(path)).lastFolder;
      QCOMPARE(kept, installed ? files.Path("two \xff/") : std::string());
    }
  }
};

QTEST_MAIN(WindowStartTest)
#include "form1_start_test.moc"
