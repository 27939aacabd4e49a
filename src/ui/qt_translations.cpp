#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace quillfen {
namespace {

// The folder browser's type column. Qt 6 moved these texts to a context of
// their own that its Traditional Chinese catalogue does not cover yet.
class FileTypeTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;

  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* source, const char*, int) const override {
    if (context == nullptr || source == nullptr || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static constexpr struct {
      const char* english;
      const char* chinese;
    } kTexts[] = {
        {"Drive", "磁碟機"},  {"Folder", "資料夾"}, {"File Folder", "檔案資料夾"},
        {"Shortcut", "捷徑"}, {"Alias", "別名"},    {"Unknown", "未知"},
    };
    for (const auto& text : kTexts) {
      if (std::strcmp(source, text.english) == 0) return QString::fromUtf8(text.chinese);
    }
    return {};
  }
};

}  // namespace

void InstallQtTranslations(QCoreApplication& app) {
  // Sizes, dates and the like in Qt's dialogs follow the default locale.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
  // Installed first so that Qt's own catalogue, searched before it, wins once it has these texts.
  app.installTranslator(new FileTypeTexts(&app));
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(qt);
  }
}

}  // namespace quillfen
