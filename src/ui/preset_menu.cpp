/*
 * Builds a menu from the preset table and passes the preset of a triggered item to the caller's
 * function.
 */
#include "ui/preset_menu.h"

#include <QMenu>

namespace quillfen {
namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QMenu* MakePresetMenu(QWidget* parent, std::function<void(const Preset&)> chosen) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("presetMenu"));
  for (const Preset& preset : Presets()) {
    QAction* item = menu->addAction(Utf8(preset.name) + QString::fromUtf8("：") + Utf8(preset.description));
    item->setObjectName(Utf8(preset.name));
    // Its masks, as they will read in the field.
    item->setToolTip(Utf8(preset.masks));
    // Holds a reference to the table's entry, which must therefore outlive the menu; `chosen` is
    // copied into each connection.
    QObject::connect(item, &QAction::triggered, menu, [chosen, &preset] { chosen(preset); });
  }
  menu->setToolTipsVisible(true);
  return menu;
}

}  // namespace quillfen
