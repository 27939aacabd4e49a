#pragma once

#include <string>
#include <string_view>

#include "core/pump.h"
#include "core/row_sink.h"

namespace quillfen {

// Appends one row per file under `folder` (which ends with '/') whose name
// matches `mask`, descending into subfolders when `recurse` is set. Rows come
// in walk order: a folder's own files first, then each subfolder in turn.
// Directories are never rows. `pump` runs after every listed file and, when
// recursing, after every entry of a folder's subfolder pass and once more at
// the end of each folder.
void ScanFolder(const std::string& folder, std::string_view mask, bool recurse, const RowSink& sink,
                const Pump& pump);

}  // namespace quillfen
