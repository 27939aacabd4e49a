#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <string>
#include <vector>

#include <signal.h>

#include "cli/help_text.h"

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
    QTest::newRow("Qt's options, then --version")
        << QStringList{"-platform", "offscreen", "--version"} << false << 0 << QByteArray("quillfen 1.0\n")
        << QByteArray();
    QTest::newRow("unknown option") << QStringList{"-platform", "offscreen", "--bogus"} << true << 2 << QByteArray()
                                    << QByteArray("quillfen: 不明的選項「--bogus」\n") + helpHint;
    QTest::newRow("two folders") << QStringList{"-style", "fusion", "/a", "/b"} << true << 2 << QByteArray()
                                 << QByteArray("quillfen: 只能指定一個資料夾\n") + helpHint;
    // "--" ends Qt's options as well as ours: what follows names folders,
    // however much it looks like one of Qt's options.
    for (const QStringList& after : {QStringList{"-platform", "-reverse"}, QStringList{"-reverse", "/b"}}) {
      QTest::newRow(qPrintable("-- " + after.join(' ')))
          << (QStringList{"--"} + after) << true << 2 << QByteArray()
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
