#pragma once

#include <functional>

#include "core/preset_table.h"

class QMenu;
class QWidget;

namespace quillfen {

// The menu the custom field's 預設清單 button opens: one item a preset, its
// name and what it catches, in the table's order. Choosing one calls `chosen`.
QMenu* MakePresetMenu(QWidget* parent, std::function<void(const Preset&)> chosen);

}  // namespace quillfen
