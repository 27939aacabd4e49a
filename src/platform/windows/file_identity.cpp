/*
 * Passes on only the identity from ReadFileFacts, turning its returned error code into errno and
 * an empty optional.
 */
#include "platform/file_identity.h"

#include <cerrno>

#include "platform/windows/file_facts.h"

namespace quillfen {

std::optional<FileIdentity> IdentityOf(NativeHandle handle) {
  FileFacts facts;
  if (const int error = ReadFileFacts(handle, facts); error != 0) {
    errno = error;
    return std::nullopt;
  }
  return facts.identity;
}

}  // namespace quillfen
