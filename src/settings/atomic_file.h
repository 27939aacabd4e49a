#pragma once

#include <string>
#include <string_view>

namespace quillfen {

// Replaces the file's contents so that a crash leaves either the old or the
// new file, never a mix: a temporary file in the same folder is written,
// flushed to disk and renamed over the target, which keeps its permission
// bits (and, where allowed, its owner). A symbolic link is followed: its
// target is replaced (the temporary file is made in the target's folder) and
// the link stays, a dangling link's target being made where it points; a
// link that cannot be resolved (a loop) fails. An existing file
// that is not writable is left alone. Returns false on any
// failure, leaving no temporary file behind. The temporary file is locked
// while it exists, so that RemoveLeftoverTemporaries can tell it from one
// whose writer died. One fsync, of the file: the folder is not flushed, so
// a power cut right after may bring back the old file, but never a broken one.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that ReplaceFileAtomically left beside `path`
// (beside its target, when it is a symbolic link) when its process was
// killed: those named for this file, last modified at least a minute ago,
// whose lock no live writer holds. A younger one may be a writer's that is
// not locked yet, so it waits for a later save. Best effort: anything that
// cannot be removed stays.
void RemoveLeftoverTemporaries(const std::string& path);

}  // namespace quillfen
