/*
 * Checks how the program starts, on three levels: ChooseStartAction as a plain function from
 * arguments and place to an action, the help and version texts, and the built program run as a
 * child process. The slots ending in _data fill a table whose rows the slot of the same name
 * fetches one at a time, so a column and its QFETCH must agree in name and type. The child
 * processes get an environment made for the case, with or without a display. The signal test reads
 * the child's state under /proc and therefore needs Linux.
 */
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

#include "ui/command_line.h"

using quillfen::ChooseStartAction;
using quillfen::StartAction;
using quillfen::StartPlace;

// Test columns carry their values through Qt's meta-type system, so the enum is declared to it
// here, at namespace scope and ahead of the class whose table uses it.
Q_DECLARE_METATYPE(StartAction::Kind)

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  // A row holds the arguments, the three facts about the place that vary, and the action expected.
  // Rows that expect help, a version or an error also expect an empty folder, so a folder left
  // over from a half-read argument list fails them.
  void rule_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QByteArray>("lastFolder");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<StartAction::Kind>("kind");
    QTest::addColumn<QByteArray>("folder");

    const auto open = StartAction::Kind::kOpen;
    const auto error = StartAction::Kind::kUsageError;
    const QByteArray last = "/data/last/";
    const QByteArray home = "/home/u/";
    // The working folder is /work/here; the program is in /opt/q/.
    QTest::newRow("relative") << QByteArrayList{"sub/dir"} << false << last << home << open
                              << QByteArray("/work/here/sub/dir/");
    QTest::newRow("absolute") << QByteArrayList{"/data/x"} << true << last << home << open << QByteArray("/data/x/");
    QTest::newRow("absolute with slashes") << QByteArrayList{"//data//x/./"} << false << last << home << open
                                           << QByteArray("/data/x/");
    QTest::newRow("dot") << QByteArrayList{"."} << true << last << home << open << QByteArray("/work/here/");
    // Taking ".." out by text alone would name another folder where the part before it is a
    // symbolic link, so it stays in the path, unlike "." and doubled slashes.
    QTest::newRow("dot dot stays") << QByteArrayList{"../b"} << false << last << home << open
                                   << QByteArray("/work/here/../b/");
    // Escapes become bytes, with hex digits in either case: %20 gives a space, %E4%b8%AD the three
    // bytes of one character, and %25 a single percent sign that is not read as the start of
    // another escape.
    QTest::newRow("file URL with escapes")
        << QByteArrayList{"file:///home/u/My%20Files/%E4%b8%AD%25"} << false << last << home << open
        << QByteArray("/home/u/My Files/\xe4\xb8\xad%/");
    // Scheme and host are matched without regard to case, and the query and fragment are cut:
    // "/tmp?x#y" leaves "/tmp", which then gets its slash.
    QTest::newRow("file URL, localhost") << QByteArrayList{"FILE://LocalHost/tmp?x#y"} << false << last << home
                                         << open << QByteArray("/tmp/");
    // "%2" lacks its second hex digit, so it is no escape and stays as typed.
    QTest::newRow("file URL, no authority") << QByteArrayList{"file:/srv/a%2"} << false << last << home << open
                                            << QByteArray("/srv/a%2/");
    // %E9 becomes the one byte e9, although that is not valid UTF-8. The path ends in a slash
    // already and gets no second one.
    QTest::newRow("file URL, not UTF-8") << QByteArrayList{"file:///data/caf%E9/"} << false << last << home << open
                                         << QByteArray("/data/caf\xe9/");
    QTest::newRow("file URL, other host") << QByteArrayList{"file://server/share"} << false << last << home << error
                                          << QByteArray();
    // An escaped NUL would end the path early in any system call, so it is refused rather than cut
    // to "/a".
    QTest::newRow("file URL, NUL") << QByteArrayList{"file:///a%00b"} << false << last << home << error
                                   << QByteArray();
    QTest::newRow("not UTF-8") << QByteArrayList{"caf\xe9"} << false << last << home << open
                               << QByteArray("/work/here/caf\xe9/");
    // Nothing is checked on the disk: the search says it cannot read it.
    QTest::newRow("missing folder") << QByteArrayList{"/no/such/folder"} << false << last << home << open
                                    << QByteArray("/no/such/folder/");
    QTest::newRow("after --") << QByteArrayList{"--", "-dash"} << false << last << home << open
                              << QByteArray("/work/here/-dash/");
    QTest::newRow("portable") << QByteArrayList{} << false << last << home << open << QByteArray("/opt/q/");
    QTest::newRow("installed") << QByteArrayList{} << true << last << home << open << last;
    QTest::newRow("installed, last folder without slash")
        << QByteArrayList{} << true << QByteArray("/data/x") << home << open << QByteArray("/data/x/");
    // An empty last folder stands for none saved yet, and the home folder takes its place. With
    // that empty too, as in the next row, the program's own folder is the last resort.
    QTest::newRow("installed, first run") << QByteArrayList{} << true << QByteArray() << home << open << home;
    QTest::newRow("installed, no home") << QByteArrayList{} << true << QByteArray() << QByteArray() << open
                                        << QByteArray("/opt/q/");
    QTest::newRow("--help") << QByteArrayList{"--help"} << false << last << home << StartAction::Kind::kHelp
                            << QByteArray();
    // Help is given despite an unknown option and two folders ahead of it, each of which would be
    // an error on its own.
    QTest::newRow("--help wins") << QByteArrayList{"-x", "a", "b", "--help"} << false << last << home
                                 << StartAction::Kind::kHelp << QByteArray();
    QTest::newRow("--version") << QByteArrayList{"/a", "--version"} << false << last << home
                               << StartAction::Kind::kVersion << QByteArray();
    QTest::newRow("--help after --") << QByteArrayList{"--", "--help"} << false << last << home << open
                                     << QByteArray("/work/here/--help/");
    QTest::newRow("unknown option") << QByteArrayList{"--bogus"} << false << last << home << error << QByteArray();
    QTest::newRow("unknown short option") << QByteArrayList{"/a", "-x"} << false << last << home << error
                                          << QByteArray();
    QTest::newRow("two folders") << QByteArrayList{"/a", "b"} << false << last << home << error << QByteArray();
    // An empty argument is not the same as no argument: it is an error and does not fall back to
    // the last folder or the program's.
    QTest::newRow("empty folder") << QByteArrayList{""} << false << last << home << error << QByteArray();
  }

  // The working folder is given without a final slash and the program's with one, so the rows also
  // show that joining neither drops nor doubles it.
  void rule() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, installed);
    QFETCH(QByteArray, lastFolder);
    QFETCH(QByteArray, home);
    QFETCH(StartAction::Kind, kind);
    QFETCH(QByteArray, folder);
    std::vector<std::string> args;
    for (const QByteArray& a : arguments) args.push_back(a.toStdString());
    const StartPlace place{"/work/here", "/opt/q/", installed, lastFolder.toStdString(), home.toStdString()};
    const StartAction action = ChooseStartAction(args, place);
    QCOMPARE(action.kind, kind);
    QCOMPARE(QByteArray::fromStdString(action.folder), folder);
    // Compared as an equivalence: a usage error must carry a text, and any other kind must carry
    // none.
    QCOMPARE(action.error.empty(), kind != StartAction::Kind::kUsageError);
  }

  void texts() {
    QCOMPARE(QByteArray::fromStdString(quillfen::VersionText()), QByteArray("quillfen 1.0\n"));
    const std::string help = quillfen::HelpText();
    QVERIFY(help.starts_with("Usage: quillfen [FOLDER]\n"));
    QVERIFY(help.find("--version") != std::string::npos);
  }

  // The program itself: --help and --version need no display; an unknown
  // option, once Qt has taken its own, is a usage error.
  void program_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--version") << QStringList{"--version"} << false << 0 << QByteArray("quillfen 1.0\n")
                               << QByteArray();
    QTest::newRow("--help") << QStringList{"--help"} << false << 0 << QByteArray(quillfen::HelpText().c_str())
                            << QByteArray();
    // Qt's own options stand before --version and must be passed over, still without a display.
    QTest::newRow("Qt's options, then --version")
        << QStringList{"-platform", "offscreen", "--version"} << false << 0 << QByteArray("quillfen 1.0\n")
        << QByteArray();
    QTest::newRow("unknown option") << QStringList{"-platform", "offscreen", "--bogus"} << true << 2 << QByteArray()
                                    << QByteArray("quillfen: unknown option '--bogus'\n\n") + quillfen::HelpText().c_str();
    QTest::newRow("two folders") << QStringList{"-style", "fusion", "/a", "/b"} << true << 2 << QByteArray()
                                 << QByteArray("quillfen: only one folder can be given\n\n") +
                                        quillfen::HelpText().c_str();
    // "--" ends Qt's options as well as ours: what follows names folders,
    // however much it looks like one of Qt's options.
    for (const QStringList& after : {QStringList{"-platform", "-reverse"}, QStringList{"-reverse", "/b"}}) {
      // Two folders are the proof here. Had Qt taken "-platform -reverse" as an option with its
      // value, no folder would be left; had it taken "-reverse" out of the second list, "/b" alone
      // would be left. Neither would give this error.
      QTest::newRow(qPrintable("-- " + after.join(' ')))
          << (QStringList{"--"} + after) << true << 2 << QByteArray()
          << QByteArray("quillfen: only one folder can be given\n\n") + quillfen::HelpText().c_str();
    }
  }

  // Runs the built program once for each row and compares exit code, output and the end of the
  // error output.
  void program() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tester's own display is hidden from the child, so a row that claims to need none fails
    // if the program tries to open one. Rows that do get as far as Qt's start-up are given the
    // offscreen platform instead.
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
    // A row that expects no error still allows warnings from Qt, but no line naming the program.
    // Otherwise the expected text must come last.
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

  // Starts a copy in a folder of its own, waits until it handles the signal, sends it, and then
  // looks for a normal exit and the saved file.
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
    // With HOME in the temporary folder, what the child keeps under it stays out of the tester's
    // own home and goes away with the folder.
    environment.insert("HOME", folder.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {folder.path()});
    QVERIFY(program.waitForStarted());
    // The seam: the program has taken the signal over once its mask of
    // caught signals says so; a signal sent earlier would kill it.
    QVERIFY(QTest::qWaitFor([&] { return Catches(program.processId(), signal); }, 30000));
    // A result of 0 means the signal was delivered; a child that had already ended and been
    // collected would fail here instead of in the checks below.
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(folder.filePath("Setting.ini")));
  }

 private:
  // Whether process `pid` has a handler for `signal` (its SigCgt mask).
  static bool Catches(qint64 pid, int signal) {
    // A status that cannot be read counts as not caught, so the caller's wait goes on until its
    // own time limit.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("SigCgt:")) continue;
      bool ok = false;
      // The seven characters of "SigCgt:" are skipped, then the tab, and the rest is read as
      // hexadecimal. A failed conversion is told apart from a mask of zero by ok.
      const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
      // Signal n is bit n - 1 of the mask. SIGTERM is 15, so the mask is shifted by 14 and its
      // lowest bit looked at; SIGHUP is 1 and needs no shift.
      return ok && (mask >> (signal - 1) & 1) != 0;
    }
    return false;
  }
};

// The test's own process shows no window, so it runs on a core application and needs no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
