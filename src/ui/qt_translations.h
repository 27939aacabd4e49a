#pragma once

class QCoreApplication;

namespace quillfen {

// Puts Qt's own texts (dialog buttons, the folder browser, the edit fields'
// menus) into Traditional Chinese, whatever the system's language, from
// Qt's translations (qtbase_zh_TW) and, for the few texts those lack, from
// our own. Without the translations installed Qt's texts stay English.
void InstallQtTranslations(QCoreApplication& app);

}  // namespace quillfen
