/*
 * Builds a fresh font on each call, after registering the face's substitutes once through a static
 * local's initialiser.
 */
#include "ui/window_font.h"

#include <QStringList>

namespace quillfen {

QFont WindowFont() {
  const QString face = QString::fromUtf8("細明體");
  static const bool registered = [&] {
    QFont::insertSubstitutions(face, {"PMingLiU", "MingLiU", "AR PL UMing TW", "Noto Serif CJK TC"});
    return true;
  }();
  (void)registered;
  QFont font(face);
  font.setPixelSize(13);
  return font;
}

}  // namespace quillfen
