#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "cli/help_text.h"
#include "ui/display_check.h"

class WindowMainTest : public QObject {
  Q_OBJECT

 private slots:
  // The program itself: --help and --version need no display; an unknown
  // option, once Qt has taken its own, is a usage error.
  void program_data() {
    const QByteArray helpHint("請執行「quillfen --help」查看用法。\n");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << QByteArray("quillfen 1.0\n")
                               << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << QByteArray(quillfen::HelpText().c_str())
                            << QByteArray();
    QTest::newRow("Qt's options, then --version") << QStringList{"-platform", "offscreen", "--version"} << false << 0
                                                  << QByteArray("quillfen 1.0\n") << QByteArray();
    QTest::newRow("unknown option") << QStringList{"-platform", "offscreen", "--bogus"} << true << 2 << QByteArray()
                                    << QByteArray("quillfen: 不明的選項「--bogus」\n") + helpHint;
    QTest::newRow("two folders") << QStringList{"-style", "fusion", "/a", "/b"} << true << 2 << QByteArray()
                                 << QByteArray("quillfen: 只能指定一個資料夾\n") + helpHint;
    // "--" ends Qt's options as well as ours: what follows names folders,
    // however much it looks like one of Qt's options.
    for (const QStringList& after : {QStringList{"-platform", "-reverse"}, QStringList{"-reverse", "/b"}}) {
      QTest::newRow(qPrintable("-- " + after.join(' '))) << (QStringList{"--"} + after) << true << 2 << QByteArray()
                                                         << QByteArray("quillfen: 只能指定一個資料夾\n") + helpHint;
    }
  }

  void program() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    if (display) environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLFEN_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(program.readAllStandardOutput(), out);
    // Qt may add warnings of its own before ours.
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(err.isEmpty() ? !errors.contains("quillfen") : errors.endsWith(err), errors.constData());
  }

  // Without a display the window's program says so in Chinese, and that the
  // runs without a window need none, and exits 2: whether no display is
  // named at all, or the one named cannot be opened (Qt's plugin fails).
  void withoutADisplay_data() {
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none named") << QStringList{} << QStringList{};
    QTest::newRow("X11 asked for, none named") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{};
    QTest::newRow("Wayland asked for, none named")
        << QStringList{"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=/nonexistent"} << QStringList{};
    QTest::newRow("X11 asked for as Qt's option") << QStringList{} << QStringList{"-platform", "xcb"};
    QTest::newRow("a display nobody serves") << QStringList{"DISPLAY=:7717"} << QStringList{};
  }

  void withoutADisplay() {
    QFETCH(QStringList, set);
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert("HOME", home.path());
    for (const QString& variable : set) environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLFEN_PROGRAM), arguments + QStringList{home.path()});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    // Exactly our sentence: none of Qt's English before it.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             "quillfen: " +
                 QString::fromUtf8(quillfen::kNoDisplayText.data(), qsizetype(quillfen::kNoDisplayText.size())) + "\n");
  }

  // Only a platform that needs a display is refused before Qt starts.
  void aDisplayMayBeThere_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("set");
    QTest::addColumn<bool>("mayBe");
    QTest::newRow("nothing") << QString() << QStringList{} << false;
    QTest::newRow("X11") << QString() << QStringList{"DISPLAY=:0"} << true;
    QTest::newRow("an empty DISPLAY") << QString() << QStringList{"DISPLAY="} << false;
    QTest::newRow("Wayland") << QString() << QStringList{"WAYLAND_DISPLAY=wayland-1"} << true;
    QTest::newRow("offscreen") << QString() << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    QTest::newRow("xcb with options") << QString() << QStringList{"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:1"} << true;
    QTest::newRow("xcb, no DISPLAY") << QString() << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
    QTest::newRow("a list falls back to offscreen")
        << QString() << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << true;
    QTest::newRow("the option before the variable")
        << QString("xcb") << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    QTest::newRow("minimal by option") << QString("minimal") << QStringList{} << true;
  }

  void aDisplayMayBeThere() {
    QFETCH(QString, option);
    QFETCH(QStringList, set);
    QFETCH(bool, mayBe);
    std::map<std::string, std::string> variables;
    for (const QString& variable : set) {
      variables[variable.section('=', 0, 0).toStdString()] = variable.section('=', 1).toStdString();
    }
    const std::string platform = option.toStdString();
    QCOMPARE(quillfen::DisplayMayBeThere(platform,
                                         [&](const char* name) -> const char* {
                                           const auto found = variables.find(name);
                                           return found == variables.end() ? nullptr : found->second.c_str();
                                         }),
             mayBe);
  }

  // A signal to end (logout, shutdown, Ctrl+C, a hang-up) closes the window
  // as the user would: the program exits normally and saves its settings. A
  // portable copy of the program keeps Setting.ini beside itself.
  void endsCleanlyOnASignal_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
  }

  void endsCleanlyOnASignal() {
    QFETCH(int, signal);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The program and the window's program it starts from beside itself.
    const QString copy = folder.filePath("quillfen");
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_PROGRAM), copy));
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_WINDOW), folder.filePath("quillfen-window")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", folder.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {folder.path()});
    QVERIFY(program.waitForStarted());
    // The seam: the program has taken the signal over once its mask of
    // caught signals says so; a signal sent earlier would kill it.
    QVERIFY(QTest::qWaitFor([&] { return Catches(program.processId(), signal); }, 30000));
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(folder.filePath("Setting.ini")));
  }

  // Root with another user's HOME (sudo without -H): the window runs, and
  // nothing at all is made in that home, by our code or a library's (the
  // session bus's launcher would make ~/.dbus there).
  void rootMakesNothingInAnotherUsersHome() {
    if (::geteuid() != 0) QSKIP("needs root");
    QTemporaryDir programs, theirs;
    QVERIFY(programs.isValid() && theirs.isValid());
    QCOMPARE(::chown(QFile::encodeName(theirs.path()).constData(), 65534, 65534), 0);
    const QString copy = programs.filePath("quillfen");
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_PROGRAM), copy));
    QVERIFY(QFile::copy(QStringLiteral(QUILLFEN_WINDOW), programs.filePath("quillfen-window")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", theirs.path());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      environment.insert(variable, theirs.filePath(QString::fromLatin1(variable).toLower()));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {programs.path()});
    QVERIFY(program.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return Catches(program.processId(), SIGTERM); }, 30000));
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QDir(theirs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
  }

 private:
  // Whether process `pid` has a handler for `signal` (its SigCgt mask).
  static bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("SigCgt:")) continue;
      bool ok = false;
      const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
      return ok && (mask >> (signal - 1) & 1) != 0;
    }
    return false;
  }
};

QTEST_GUILESS_MAIN(WindowMainTest)
#include "window_main_test.moc"
