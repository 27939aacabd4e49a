#pragma once

#include <string>

#include "platform/removal_recovery.h"

namespace quillfen {

// What a start does before anything else touches the files of the user's
// passes, in both front ends: finishes or undoes the removal passes a kill
// or a crash cut short (RecoverRemovals), keeping what a killed trash pass
// moved into the trash as the last trash pass's record, so that its undo is
// offered; and finishes an undo that was killed: the record loses the files
// it had put back, and their info files go. What could not go back, or
// waits for its folder, is in the report.
RecoveryReport RecoverPasses(const std::string& stateFolder);

}  // namespace quillfen
