#include "platform/removal_recovery.h"

// On Windows no removal pass keeps a journal yet: a permanent removal takes
// one step per item, by its handle, and a trash pass's one step is the
// shell's. So a kill leaves nothing midway for a start to finish; what a
// killed trash pass had moved stays in the Recycle Bin, which lists it and
// can put it back, but its pass is not recorded for an undo.
namespace quillfen {

RecoveryReport RecoverRemovals(const std::string& /*folder*/, const KeepRecoveredPass& /*keep*/) { return {}; }

}  // namespace quillfen
