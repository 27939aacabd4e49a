#pragma once

#include <cstdint>
#include <optional>

#include "platform/file_identity.h"
#include "platform/native_handle.h"

namespace quillfen {

// What the removal reads of an entry it holds open (through ReadFileFacts,
// the one place identities and stamps are made): which file it is, its
// stamp, and what kind of entry it is.
struct HandleFacts {
  FileIdentity identity;
  ListedStamp stamp;  // its creation time, as the search recorded it
  std::uint32_t attributes = 0;
  bool folder = false;   // a folder, and no reparse point
  bool reparse = false;  // a junction, a symbolic link, a mount point: never entered
  bool readOnly = false;
  std::uint64_t size = 0;   // a file's bytes
  std::uint64_t links = 1;  // a file's names
};

// Reads them, or nothing with errno set.
std::optional<HandleFacts> FactsOf(NativeHandle handle);

// Whether the reparse point open as `handle` is a volume's mount point (a
// folder where another volume is mounted), not a junction to a folder: a
// mount point's target is a volume's own name. Deleting it would take the
// volume out of its place, so it is never removed.
bool IsVolumeMountPoint(NativeHandle handle);

}  // namespace quillfen
