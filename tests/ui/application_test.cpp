/*
 * Throws one exception per data row, hands it to the function that reports the current exception,
 * and compares the single box that results. A presenter installed for the test collects boxes in a
 * vector, so no window waits for a click.
 */
#include <QtTest>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ui/application.h"
#include "ui/message_box.h"

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  // What escapes a handler is shown in an error box, in Chinese where the
  // system's words would be English.
  void anEscapedErrorIsShownInChinese_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no memory") << 0 << QString::fromUtf8("記憶體不足");
    QTest::newRow("a system call") << 1 << QString::fromUtf8("磁碟空間不足");
    QTest::newRow("our own words") << 2 << QString::fromUtf8("Unable to write to /x/Setting.ini");
    QTest::newRow("an unknown kind") << 3 << QString::fromUtf8("未知的錯誤");
  }

  void anEscapedErrorIsShownInChinese() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    std::vector<std::pair<quillfen::MessageKind, QString>> boxes;
    quillfen::SetMessagePresenter(
        [&](QWidget*, quillfen::MessageKind box, const QString& text) { boxes.emplace_back(box, text); });
    try {
      switch (kind) {
        case 0:
          throw std::bad_alloc();
        case 1:
          throw std::system_error(ENOSPC, std::generic_category(), "write");
        case 2:
          throw std::runtime_error("Unable to write to /x/Setting.ini");
        default:
          // An int does not derive from std::exception, so there is no what() text to show.
          throw 7;
      }
    } catch (...) {
      // Has to run inside the handler, since the exception is current only until the handler ends.
      quillfen::ShowCurrentException();
    }
    // Reset before the comparisons: a failed QCOMPARE returns at once, and the presenter holds a
    // reference to the local boxes.
    quillfen::SetMessagePresenter({});
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].first, quillfen::MessageKind::Error);
    QCOMPARE(boxes[0].second, shown);
  }
};

QTEST_MAIN(ApplicationTest)
#include "application_test.moc"
