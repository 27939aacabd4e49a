#pragma once

#include <QString>

#include "platform/removal_recovery.h"

namespace quillfen {

// What the user must hear of a recovery at start: the items of a pass that
// ended mid-way which could not go back under their names, each with where
// it is now, and the passes whose folders could no longer be reached.
// Empty when there is nothing to tell.
QString RecoveryMessage(const RecoveryReport& report);

}  // namespace quillfen
