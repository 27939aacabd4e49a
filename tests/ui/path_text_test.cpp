#include <QtTest>
#include <string>

#include "ui/path_text.h"
#include "ui/shell_word.h"

using quillfen::PathBytes;
using quillfen::PathText;

class TestPathText : public QObject {
  Q_OBJECT

 private slots:
  void everyByteStringSurvivesTheRoundTrip() {
    const std::string cases[] = {
        "",
        "/tmp/proj/",
        "/t/垃圾.bak",
        "\xF0\x9F\x98\x80.obj",  // beyond the BMP: a surrogate pair in the text
        "\xFF\xFE",              // bytes that never lead
        "\xED\xB2\x80",          // U+DC80 encoded: ill-formed, kept bytewise
        "\xC0\xAF",              // overlong '/'
        "\xE9\x9C",              // a sequence cut short
        "\xE9\x9C\x93\xE9",      // a whole one, then a cut one
        "\xEF\xBB\xBFname",      // a byte-order mark is a character like any other
        std::string("a\0b", 3),
        "\xF4\x90\x80\x80\xF4\x8F\xBF\xBF",  // above U+10FFFF, then U+10FFFF
    };
    for (const std::string& bytes : cases) {
      QCOMPARE(PathBytes(PathText(bytes)), bytes);
    }
  }

  void wellFormedTextIsPlainTextAndTheRestIsEscaped() {
    QCOMPARE(PathText("/t/垃圾.bak"), QString::fromUtf8("/t/垃圾.bak"));
    QCOMPARE(PathText("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80"));
    const QString odd = PathText("a\xFF\xED\xA0\x80z");
    QCOMPARE(odd.size(), 6);
    QCOMPARE(odd.front(), QChar('a'));
    QCOMPARE(odd.back(), QChar('z'));
    QCOMPARE(odd.at(1).unicode(), char16_t{0xDCFF});
    QCOMPARE(odd.at(2).unicode(), char16_t{0xDCED});
    // Text typed by the user is UTF-8; a stray surrogate half the escape never makes is U+FFFD.
    QCOMPARE(PathBytes(QString::fromUtf8("霓杉")), std::string("霓杉"));
    QCOMPARE(PathBytes(QString(QChar(0xD800)) + QChar('x')), std::string("\xEF\xBF\xBDx"));
    QCOMPARE(PathBytes(QString(QChar(0xDC41))), std::string("\xEF\xBF\xBD"));
  }

  // Rows and tooltips show a path on one line with every byte seen, as
  // both front ends show a name (the rule's own cases are its test's).
  void shownPathsEscapeControlsAndStrayBytes() {
    const struct {
      std::string bytes;
      const char* shown;
    } cases[] = {
        {"/t/垃圾.bak", "/t/垃圾.bak"},
        {"/t/two\nlines.bak", "/t/two\\nlines.bak"},
        {"/t/\ttab\r\x1b\x7f.obj", "/t/\\ttab\\r\\x1b\\x7f.obj"},
        {"/t/c1\xC2\x85.obj", "/t/c1\\u0085.obj"},
        {"/t/bad\xFF\xFEname.bak", "/t/bad\\xff\\xfename.bak"},
        {"/t/back\\slash", "/t/back\\\\slash"},
        {"/t/rlo\xE2\x80\xAEo.cod.o", "/t/rlo\\u202eo.cod.o"},
        {"/t/zero\xE2\x80\x8Bwidth\xEF\xBB\xBF", "/t/zero\\u200bwidth\\ufeff"},
    };
    for (const auto& c : cases) QCOMPARE(quillfen::ShownPathText(c.bytes), QString::fromUtf8(c.shown));
  }

  // A plain-text copy: ordinary names as they are, the rest (and a name
  // that itself begins as such a word) as $'…' words that a shell turns back
  // into the very bytes.
  void shellWordsTakeEveryNameBack() {
    const struct {
      std::string bytes;
      std::string word;
    } cases[] = {
        {"/t/a b.bak", "/t/a b.bak"},
        {"/t/垃圾.bak", "/t/垃圾.bak"},
        {"/t/bad\xFF\xFEname.bak", "$'/t/bad\\xff\\xfename.bak'"},
        {"/t/垃\xE5圾.bak", "$'/t/垃\\xe5圾.bak'"},
        {"/t/two\nli'n\\e", "$'/t/two\\x0ali\\'n\\\\e'"},
        {"/t/back\\slash *?.o", "/t/back\\slash *?.o"},
        {"/t/rlo\xE2\x80\xAEo.cod.o", "$'/t/rlo\\xe2\\x80\\xaeo.cod.o'"},
        {"/t/nel\xC2\x85.o", "$'/t/nel\\xc2\\x85.o'"},
        {"$'quoted'", "$'$\\'quoted\\''"},
        {"/t/$'inside'", "/t/$'inside'"},
    };
    for (const auto& c : cases) QCOMPARE(quillfen::ShellWord(c.bytes), c.word);
    // bash itself reads each word back to its bytes, where it is installed.
    if (QStandardPaths::findExecutable("bash").isEmpty()) return;
    // A line that is not such a word is the path's own bytes: quoted here as
    // a user pasting it would quote it.
    const auto quoted = [](const std::string& plain) {
      std::string word = "'";
      for (const char c : plain) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return word + "'";
    };
    for (const auto& c : cases) {
      QProcess bash;
      bash.start("bash",
                 {"-c", QString::fromUtf8("printf %s " + (c.word.starts_with("$'") ? c.word : quoted(c.word)))});
      QVERIFY(bash.waitForFinished());
      const QByteArray out = bash.readAllStandardOutput();
      QCOMPARE(std::string(out.constData(), size_t(out.size())), c.bytes);
    }
  }
};

QTEST_GUILESS_MAIN(TestPathText)
#include "path_text_test.moc"
