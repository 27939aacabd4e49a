#pragma once

#include <QFont>

namespace quillfen {

// The face every control uses, 13 pixels high. "細明體" is asked for by name;
// Linux rarely has it, so its usual stand-ins are registered as substitutes.
QFont WindowFont();

}  // namespace quillfen
